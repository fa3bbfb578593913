// The watchdog: what the running instance leaves for it, when it is started,
// and what it does once the instance has ended, normally or not.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/trayed_windows.h"
#include "app/watchdog.h"
#include "app/watchdog_block.h"
#include "app/watchdog_link.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

using Records = std::vector<TrayedWindowRecord>;

// Ends with a backslash: the link appends the watchdog's file name and passes the folder unchanged
// as the working directory.
constexpr char kFolder[] = "C:\\Program Files\\Corvelle\\";

// A zero-filled buffer, by default exactly the block size, so a test can start from a blank block
// or from one a byte too small.
std::vector<std::byte> Block(std::size_t size = WatchdogBlockSize) {
  return std::vector<std::byte>(size);
}

TEST(WatchdogBlockTest, RecordsReadBackAsWrittenUpToTheCapacity) {
  auto block = Block();
  // Values near the 32-bit limits check that each field round-trips unchanged.
  const Records two{{0x10010, 300, 0x20020, 1}, {0xFFFFFFF0, 0xFFFFFFFF, 7, 0x80000001}};
  WriteTrayedWindows(block, two);
  EXPECT_EQ(ReadTrayedWindows(block), two);

  // Three more records than fit: writing keeps the first WatchdogBlockCapacity and drops the rest,
  // so the last one read is many[capacity - 1].
  Records many(WatchdogBlockCapacity + 3);
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i] = {static_cast<WindowHandle>(i + 1), 1, 2, static_cast<std::uint32_t>(i)};
  }
  WriteTrayedWindows(block, many);
  const Records read = ReadTrayedWindows(block);
  ASSERT_EQ(read.size(), WatchdogBlockCapacity);
  EXPECT_EQ(read.back(), many[WatchdogBlockCapacity - 1]);

  // Writing an empty list resets the count, so the earlier records no longer read back.
  WriteTrayedWindows(block, {});
  EXPECT_TRUE(ReadTrayedWindows(block).empty());
}

TEST(WatchdogBlockTest, AForeignOrDamagedBlockNamesNoWindow) {
  auto good = Block();
  WriteTrayedWindows(good, Records{{1, 2, 3, 4}});
  // Copies the good block with one byte replaced, so each case differs from a valid block in a
  // single place.
  const auto patched = [&](std::size_t offset, std::byte value) {
    auto copy = good;
    copy[offset] = value;
    return copy;
  };
  const struct {
    const char* what;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"empty", {}},
      {"too small", std::vector<std::byte>(good.begin(), good.begin() + 100)},
      {"all zero", Block()},
      {"all ones", std::vector<std::byte>(WatchdogBlockSize, std::byte{0xFF})},
      {"another tag", patched(0, std::byte{'X'})},
      {"another version", patched(4, std::byte{2})},
      {"more records than fit", patched(9, std::byte{1})},
  };
  // Each of these forms reads as no records at all, not as a partial list.
  for (const auto& c : cases) {
    EXPECT_TRUE(ReadTrayedWindows(c.bytes).empty()) << c.what;
  }
  // Too small to hold a block: left alone.
  auto small = Block(WatchdogBlockSize - 1);
  // A buffer one byte short of the block size is not written at all.
  WriteTrayedWindows(small, Records{{1, 2, 3, 4}});
  EXPECT_EQ(small, Block(WatchdogBlockSize - 1));
}

// The instance's side, and the trayed windows it writes into the block.
class WatchdogLinkTest : public ::testing::Test {
 protected:
  // The link names its block and its end event after this process ID.
  std::uint32_t Pid() const { return fake.system.currentProcessId; }
  std::shared_ptr<fake::FakeKernelObjects::Object> BlockObject() const {
    return fake.kernel.Find(WatchdogBlockName(Pid()));
  }
  Records Published() const {
    const auto object = BlockObject();
    // Yields no records when no block object exists, so tests need not check for it first.
    return object ? ReadTrayedWindows(object->bytes) : Records{};
  }
  bool EndSet() const {
    const auto event = fake.kernel.Find(WatchdogEndEventName(Pid()));
    // True only when the event exists and has been set.
    return event && event->signaled;
  }

  fake::FakePlatform fake;
};

TEST_F(WatchdogLinkTest, StartsTheWatchdogBesideTheProgramWithItsProcessId) {
  TWatchdogLink link(fake, kFolder);
  EXPECT_TRUE(link.Watching());
  ASSERT_EQ(fake.shell.started.size(), 1u);
  EXPECT_EQ(fake.shell.started[0].file, "C:\\Program Files\\Corvelle\\corvelle-watchdog.exe");
  // The watchdog gets the instance's process ID as its only argument; the fake's current process
  // ID gives "1000".
  EXPECT_EQ(fake.shell.started[0].parameters, "1000");
  EXPECT_EQ(fake.shell.started[0].directory, kFolder);
  // The block exists from the start and holds an empty list, and the end event is not yet set.
  ASSERT_NE(BlockObject(), nullptr);
  EXPECT_TRUE(Published().empty());
  EXPECT_FALSE(EndSet());
}

TEST_F(WatchdogLinkTest, ANormalEndTellsTheWatchdogAndWaitsForItBounded) {
  TWatchdogLink link(fake, kFolder);
  bool setBeforeTheWait = false;
  std::uint32_t waited = 0;
  // Runs in place of the wait: it records whether the end event was already set and which timeout
  // was used, then marks the watchdog process as ended.
  fake.shell.onProcessWait = [&](fake::StartedProcess& process, std::uint32_t timeoutMs) {
    setBeforeTheWait = EndSet();
    waited = timeoutMs;
    *process.ended = true;
  };
  // The window thread answers what is sent to it while it waits.
  int answered = 0;
  // Fires when the fake pumps sent messages during the wait, showing that the wait keeps the
  // window thread answering.
  fake.shell.sentWhileWaiting = [&] { ++answered; };
  link.EndedNormally();
  EXPECT_TRUE(setBeforeTheWait);
  EXPECT_EQ(waited, WatchdogEndWaitMs);
  EXPECT_EQ(answered, 1);
  // After a normal end the link no longer counts as watching.
  EXPECT_FALSE(link.Watching());
}

TEST_F(WatchdogLinkTest, WithoutAWatchdogTheProgramRunsUnguarded) {
  // Any wait on a watchdog process fails the test, since none is started in these cases.
  fake.shell.onProcessWait = [](fake::StartedProcess&, std::uint32_t) { ADD_FAILURE(); };
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"its file is missing", [&] { fake.shell.canStartProcesses = false; }},
      {"the block is refused", [&] { fake.kernel.refused.insert(WatchdogBlockName(Pid())); }},
      {"the event is refused", [&] { fake.kernel.refused.insert(WatchdogEndEventName(Pid())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous case changed, so each case fails in its own way only.
    fake.kernel.refused.clear();
    fake.shell.canStartProcesses = true;
    fake.shell.started.clear();
    c.arrange();
    TWatchdogLink link(fake, kFolder);
    EXPECT_FALSE(link.Watching());
    // With no watchdog, ending normally returns without waiting.
    link.EndedNormally();  // nothing to wait for
    TTrayedWindows trayed(fake);
    // Trays a window with no block to publish to, which must not fail.
    trayed.MinimizeWindowToTray(fake.AddProgramWindow("NOTEPAD.EXE"));
  }
}

TEST_F(WatchdogLinkTest, ABlockStillHeldByAnEarlierWatchdogIsLeftToIt) {
  // An instance with the same process ID died a moment ago; its watchdog
  // still reads its block.
  const auto earlier = fake.kernel.CreateFileMapping(WatchdogBlockName(Pid()), WatchdogBlockSize);
  {
    // Writes into the earlier mapping before the link is made, so its record is there to be kept
    // or overwritten.
    const auto view = earlier->MapViewOfFile(MapAccess::kWrite, 0, 0);
    WriteTrayedWindows(std::span(view->Data(), view->Size()), Records{{5, 6, 7, 8}});
  }
  TWatchdogLink link(fake, kFolder);
  // An existing block means no second watchdog is started and the earlier records are neither
  // overwritten nor cleared.
  EXPECT_FALSE(link.Watching());
  EXPECT_TRUE(fake.shell.started.empty());
  EXPECT_EQ(Published(), (Records{{5, 6, 7, 8}}));
}

TEST_F(WatchdogLinkTest, TheBlockFollowsTheWindowsSentToTheTray) {
  TWatchdogLink link(fake, kFolder);
  TTrayedWindows trayed(fake);
  const WindowHandle first = fake.AddProgramWindow("NOTEPAD.EXE");
  const WindowHandle second = fake.AddProgramWindow("CALC.EXE");
  trayed.MinimizeWindowToTray(first);
  trayed.MinimizeWindowToTray(second);
  // Builds the record the link should publish: the window, its own process ID, the icon's handle
  // and its icon ID.
  const auto record = [&](std::size_t index) {
    const TQvtrayIcon& icon = trayed.Items(index);
    return TrayedWindowRecord{icon.Wnd, fake.windows.Window(icon.Wnd).processId, icon.Handle(),
                              icon.IconID};
  };
  const Records both{record(0), record(1)};
  EXPECT_EQ(Published(), both);
  // The two windows come from different programs, so equal process IDs would mean the wrong one
  // was stored.
  EXPECT_NE(both[0].processId, both[1].processId);

  const Records secondOnly{record(1)};
  // Restoring the first window republishes a list holding only the second.
  trayed.RestoreTrayedWindow(trayed.Items(0));
  EXPECT_EQ(Published(), secondOnly);
  trayed.RestoreAll();
  EXPECT_TRUE(Published().empty());
}

// The watchdog's side, on what an instance left behind.
class RestoreAfterInstanceTest : public WatchdogLinkTest {
 protected:
  std::vector<fake::PostedMessage> Broadcasts() {
    std::vector<fake::PostedMessage> result;
    for (const auto& post : fake.windows.posted) {
      if (post.window == 0xFFFF) result.push_back(post);
    }
    return result;
  }
  std::vector<std::uint32_t> DeletedIcons() {
    std::vector<std::uint32_t> ids;
    for (const auto& call : fake.shell.calls) {
      if (call.message == nim::NIM_DELETE) ids.push_back(call.data.uID);
    }
    return ids;
  }
};

TEST_F(RestoreAfterInstanceTest, AnInstanceKilledWithWindowsInTheTrayGetsThemShownAgain) {
  std::vector<std::byte> left;
  WindowHandle first = 0, second = 0;
  std::uint32_t firstIcon = 0;
  {
    TWatchdogLink link(fake, kFolder);
    // What the watchdog holds open survives the instance.
    const auto held = fake.kernel.OpenFileMapping(MapAccess::kRead, WatchdogBlockName(Pid()));
    {
      TTrayedWindows trayed(fake);
      first = fake.AddProgramWindow("NOTEPAD.EXE");
      second = fake.AddProgramWindow("CALC.EXE");
      trayed.MinimizeWindowToTray(first);
      trayed.MinimizeWindowToTray(second);
      firstIcon = trayed.Items(0).IconID;
      // The copy is taken with both windows still in the tray; leaving the scopes without
      // EndedNormally stands for the instance being killed.
      left = BlockObject()->bytes;  // the instance dies here, both hidden
    }
  }
  // Runs the fake shell's pending workers, then clears the records, so only what
  // RestoreAfterInstance does is left to check.
  fake.shell.RunWorkers();
  fake.shell.calls.clear();
  fake.windows.shown.clear();
  fake.windows.broughtToTop.clear();
  fake.windows.DestroyWindow(second);  // its program closed it meanwhile

  RestoreAfterInstance(fake, false, left);

  // Only the first window is restored and raised; the destroyed one is skipped.
  EXPECT_EQ(fake.windows.shown, (std::map<WindowHandle, int>{{first, wnd::SW_RESTORE}}));
  EXPECT_EQ(fake.windows.broughtToTop, std::vector<WindowHandle>{first});
  // Both icons are deleted, the destroyed window's included, under consecutive IDs from the first.
  EXPECT_EQ(DeletedIcons(), (std::vector<std::uint32_t>{firstIcon, firstIcon + 1}));
  ASSERT_EQ(Broadcasts().size(), 1u);
  // One broadcast of TaskbarCreated, so other programs add their icons again.
  EXPECT_EQ(Broadcasts()[0].message, fake.windows.RegisterWindowMessage("TaskbarCreated"));
}

TEST_F(RestoreAfterInstanceTest, AWindowHandleNowOfAnotherProgramIsLeftAlone) {
  const WindowHandle other = fake.AddProgramWindow("OTHER.EXE");
  auto block = Block();
  // The record's process ID is one more than the window's real owner, standing for a handle that
  // now belongs to another program.
  WriteTrayedWindows(block, Records{{other, fake.windows.Window(other).processId + 1, 0x500, 3}});
  RestoreAfterInstance(fake, false, block);
  EXPECT_TRUE(fake.windows.shown.empty());
  // Its icon ID 3 is still deleted and the broadcast still goes out; only the window is not shown.
  EXPECT_EQ(DeletedIcons(), std::vector<std::uint32_t>{3});
  EXPECT_EQ(Broadcasts().size(), 1u);
}

TEST_F(RestoreAfterInstanceTest, ANormalEndLeavesEverythingAsItIs) {
  const WindowHandle window = fake.AddProgramWindow("NOTEPAD.EXE");
  auto block = Block();
  WriteTrayedWindows(block, Records{{window, fake.windows.Window(window).processId, 0x500, 1}});
  // True marks a normal end: no window is shown, no shell call is made and nothing is posted.
  RestoreAfterInstance(fake, true, block);
  EXPECT_TRUE(fake.windows.shown.empty());
  EXPECT_TRUE(fake.shell.calls.empty());
  EXPECT_TRUE(fake.windows.posted.empty());
}

TEST_F(RestoreAfterInstanceTest, AMissingOrGarbageBlockStillBringsTheIconsBack) {
  std::vector<std::byte> noise(WatchdogBlockSize);
  // Fills the buffer with a shifting byte pattern that does not form a valid block.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::byte>(i * 37 + 11);
  for (const auto& block : {std::vector<std::byte>{}, noise}) {
    RestoreAfterInstance(fake, false, block);
  }
  EXPECT_TRUE(fake.windows.shown.empty());
  EXPECT_TRUE(fake.shell.calls.empty());
  // Neither block yields a window or an icon, but each run still broadcasts, two in all.
  EXPECT_EQ(Broadcasts().size(), 2u);
}

}  // namespace
}  // namespace corvelle
