#include "app/hook_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

constexpr char kLibraryPath[] = "C:\\Program Files\\Corvelle\\Razido.dll";
constexpr WindowHandle kListWindow = 0x2a0136;

class HookLinkTest : public ::testing::Test {
 protected:
  HookLinkTest() {
    auto& exports = fake.modules.AddLibrary(kLibraryPath).exports;
    // What the library would see at each call.
    exports["HookOn"] = [this] {
      events.push_back("on, block holds " + std::to_string(fake.kernel.ReadUInt32(HookBlockName)));
    };
    exports["HookOff"] = [this] {
      events.push_back("off, library held " +
                       std::to_string(fake.modules.References(kLibraryPath)) + ", block there " +
                       std::to_string(fake.kernel.Exists(HookBlockName)));
    };
  }

  std::string LoadError() {
    try {
      link.LoadHookLibrary(kListWindow);
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return {};
  }

  fake::FakePlatform fake;
  std::vector<std::string> events;
  HookLink link{fake, [this] { events.push_back("terminate"); }};
};

TEST_F(HookLinkTest, LoadsFromTheProgramFolderAndWritesTheBlockBeforeSwitchingOn) {
  link.LoadHookLibrary(kListWindow);
  EXPECT_EQ(fake.modules.loads, std::vector<std::string>{kLibraryPath});
  EXPECT_EQ(events, std::vector<std::string>{"on, block holds " + std::to_string(kListWindow)});
  EXPECT_EQ(fake.kernel.Find(HookBlockName)->bytes.size(), HookBlockSize);
  EXPECT_TRUE(link.Loaded());
}

TEST_F(HookLinkTest, UnloadSwitchesOffWhileLoadedThenFreesEverything) {
  link.LoadHookLibrary(kListWindow);
  events.clear();
  link.UnloadHookLibrary();
  EXPECT_EQ(events, std::vector<std::string>{"off, library held 1, block there 1"});
  EXPECT_EQ(fake.modules.References(kLibraryPath), 0);
  EXPECT_FALSE(fake.kernel.Exists(HookBlockName));
  EXPECT_FALSE(link.Loaded());

  link.UnloadHookLibrary();  // nothing left to do
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(HookLinkTest, ReloadingAfterUnloadSwitchesOnAgain) {
  link.LoadHookLibrary(kListWindow);
  link.UnloadHookLibrary();
  link.LoadHookLibrary(kListWindow + 2);
  EXPECT_EQ(events.back(), "on, block holds " + std::to_string(kListWindow + 2));
  EXPECT_EQ(fake.modules.References(kLibraryPath), 1);
}

TEST_F(HookLinkTest, DestroyingTheLinkSwitchesOffAndFrees) {
  {
    HookLink scoped(fake, [] {});
    scoped.LoadHookLibrary(kListWindow);
  }
  EXPECT_EQ(events.back(), "off, library held 1, block there 1");
  EXPECT_EQ(fake.modules.References(kLibraryPath), 0);
}

TEST_F(HookLinkTest, MissingLibraryTerminatesThenRaises) {
  fake.system.executablePath = "D:\\elsewhere\\corvelle.exe";
  EXPECT_EQ(LoadError(), "Error loading Razido.dll");
  EXPECT_EQ(fake.modules.loads, std::vector<std::string>{"D:\\elsewhere\\Razido.dll"});
  EXPECT_EQ(events, std::vector<std::string>{"terminate"});
  EXPECT_FALSE(fake.kernel.Exists(HookBlockName));
  link.UnloadHookLibrary();  // nothing to switch off
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(HookLinkTest, MissingExportTerminatesThenRaisesWithoutSwitchingOn) {
  for (const char* missing : {"HookOn", "HookOff"}) {
    SCOPED_TRACE(missing);
    fake::FakePlatform local;
    auto& exports = local.modules.AddLibrary(kLibraryPath).exports;
    int switched = 0;
    exports["HookOn"] = [&] { ++switched; };
    exports["HookOff"] = [&] { ++switched; };
    exports.erase(missing);
    int terminated = 0;
    HookLink partial(local, [&] { ++terminated; });
    EXPECT_THROW(
        {
          try {
            partial.LoadHookLibrary(kListWindow);
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot find the required DLL functions");
            throw;
          }
        },
        std::runtime_error);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(switched, 0);
    EXPECT_FALSE(local.kernel.Exists(HookBlockName));
  }
}

TEST_F(HookLinkTest, RefusedBlockTerminatesThenRaisesWithoutSwitchingOn) {
  fake.kernel.refused.insert(HookBlockName);
  EXPECT_EQ(LoadError(), "Error while create file");
  EXPECT_EQ(events, std::vector<std::string>{"terminate"});
}

TEST_F(HookLinkTest, AStaleBlockIsOverwritten) {
  auto stale = fake.kernel.CreateFileMapping(HookBlockName, HookBlockSize);
  auto view = stale->MapViewOfFile(MapAccess::kWrite, 0, 0);
  const std::uint32_t old = 0x777;
  std::memcpy(view->Data(), &old, sizeof old);
  link.LoadHookLibrary(kListWindow);
  EXPECT_EQ(fake.kernel.ReadUInt32(HookBlockName), kListWindow);
}

// The requests word after the window in the block.
std::uint32_t BlockRequests(const fake::FakePlatform& fake) {
  const auto block = fake.kernel.Find(HookBlockName);
  if (!block || block->bytes.size() < HookBlockSize) return 0xDEAD;
  std::uint32_t requests = 0;
  std::memcpy(&requests, block->bytes.data() + HookBlockRequestsOffset, sizeof requests);
  return requests;
}

TEST_F(HookLinkTest, TheRequestForPicturesIsWrittenAfterTheWindowAndOutlivesAReload) {
  // A stale request of an instance before is not this one's.
  auto stale = fake.kernel.CreateFileMapping(HookBlockName, HookBlockSize);
  auto view = stale->MapViewOfFile(MapAccess::kWrite, 0, 0);
  std::memset(view->Data(), 0xFF, HookBlockSize);
  link.LoadHookLibrary(kListWindow);
  EXPECT_EQ(fake.kernel.ReadUInt32(HookBlockName), kListWindow);
  EXPECT_EQ(BlockRequests(fake), 0u);

  link.AskForIconPixels();
  EXPECT_EQ(BlockRequests(fake), HookRequestIconPixels);
  EXPECT_EQ(fake.kernel.ReadUInt32(HookBlockName), kListWindow);

  view.reset();
  stale.reset();
  link.UnloadHookLibrary();
  link.AskForIconPixels();  // no block: remembered for the next one
  link.LoadHookLibrary(kListWindow);
  EXPECT_EQ(BlockRequests(fake), HookRequestIconPixels);
}

TEST_F(HookLinkTest, ABlockTooShortForRequestsKeepsItsWindow) {
  auto old = fake.kernel.CreateFileMapping(HookBlockName, HookBlockWindowSize);
  link.LoadHookLibrary(kListWindow);
  link.AskForIconPixels();
  EXPECT_EQ(fake.kernel.ReadUInt32(HookBlockName), kListWindow);
  EXPECT_EQ(fake.kernel.Find(HookBlockName)->bytes.size(), HookBlockWindowSize);
}

TEST_F(HookLinkTest, OnA64BitWindowsTheHelperRunsFromSwitchingOnToSwitchingOff) {
  fake.system.is64BitWindows = true;
  const std::string on = Hook64OnEventName(fake.system.currentProcessId);
  const std::string off = Hook64OffEventName(fake.system.currentProcessId);
  // The helper: its hooks are on after a few waits; it ends once told to.
  int waitsOn = 0;
  fake.kernel.onWait = [&](const std::string& name, std::uint32_t) {
    if (name == on && ++waitsOn == 3) fake.kernel.Find(on)->signaled = true;
  };
  fake.shell.onProcessWait = [&](fake::StartedProcess& helper, std::uint32_t timeoutMs) {
    if (timeoutMs > 0)
      events.push_back("helper waited for, told to end " +
                       std::to_string(fake.kernel.Find(off)->signaled));
    *helper.ended = fake.kernel.Find(off)->signaled;
  };

  link.LoadHookLibrary(kListWindow);
  ASSERT_EQ(fake.shell.started.size(), 1u);
  EXPECT_EQ(fake.shell.started[0].file, "C:\\Program Files\\Corvelle\\corvelle-hook64.exe");
  EXPECT_EQ(fake.shell.started[0].parameters, std::to_string(fake.system.currentProcessId));
  EXPECT_EQ(waitsOn, 3);  // waited until the helper's hooks were on, no longer
  EXPECT_TRUE(link.Helper64Running());

  events.clear();
  link.UnloadHookLibrary();
  EXPECT_EQ(events, (std::vector<std::string>{"off, library held 1, block there 1",
                                              "helper waited for, told to end 1"}));
  EXPECT_FALSE(link.Helper64Running());
  EXPECT_FALSE(fake.kernel.Exists(on));
  EXPECT_FALSE(fake.kernel.Exists(off));
}

TEST_F(HookLinkTest, WithoutAWorkingHelperThe32BitHookRunsAlone) {
  const struct {
    const char* name;
    bool is64BitWindows;
    bool canStart;
    bool endsAtOnce;  // its library missing, say
    std::size_t started;
  } cases[] = {
      {"32-bit Windows", false, true, false, 0},
      {"helper cannot start", true, false, false, 1},
      {"helper ends at once", true, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::FakePlatform local;
    auto& exports = local.modules.AddLibrary(kLibraryPath).exports;
    int on = 0;
    exports["HookOn"] = [&] { ++on; };
    exports["HookOff"] = [] {};
    local.system.is64BitWindows = c.is64BitWindows;
    local.shell.canStartProcesses = c.canStart;
    local.shell.onProcessWait = [&](fake::StartedProcess& helper, std::uint32_t) {
      *helper.ended = c.endsAtOnce;
    };
    HookLink alone(local, [] {});
    alone.LoadHookLibrary(kListWindow);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(local.shell.started.size(), c.started);
    // A helper that has ended is not waited for to the end of the bound.
    EXPECT_LE(local.kernel.waits.size(), 1u);
    alone.UnloadHookLibrary();
  }
}

class HookLinkHelperTest : public HookLinkTest {
 protected:
  HookLinkHelperTest() {
    fake.system.is64BitWindows = true;
    // The helper: its hooks are on at its third wait; it ends once told to.
    fake.kernel.onWait = [this](const std::string& name, std::uint32_t) {
      if (name == on && ++waitsOn == 3) fake.kernel.Find(on)->signaled = true;
    };
    fake.shell.onProcessWait = [this](fake::StartedProcess& helper, std::uint32_t) {
      const auto off = fake.kernel.Find(offName);
      *helper.ended = off && off->signaled;
    };
  }

  const std::string on = Hook64OnEventName(fake.system.currentProcessId);
  const std::string offName = Hook64OffEventName(fake.system.currentProcessId);
  int waitsOn = 0;
};

TEST_F(HookLinkHelperTest, ReportsSentWhileTheHelperIsWaitedForAreAnswered) {
  // The hook is on while the helper starts and still on for 64-bit programs
  // while it ends: a report that came in then must not wait for the end.
  int answered = 0;
  const auto report = [&] { ++answered; };
  fake.kernel.sentWhileWaiting = report;
  fake.shell.sentWhileWaiting = report;

  link.LoadHookLibrary(kListWindow);
  EXPECT_EQ(answered, 3);  // at each step of the wait for the helper's hooks
  link.UnloadHookLibrary();
  EXPECT_EQ(answered, 4);  // and while it ends

  // Destroyed, the link answers nothing: what would answer may be gone.
  {
    HookLink scoped(fake, [] {});
    waitsOn = 0;
    scoped.LoadHookLibrary(kListWindow);
    answered = 0;
  }
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(fake.shell.started.size(), 2u);
}

TEST_F(HookLinkHelperTest, AMessageHandledDuringAWaitMaySwitchTheLinkOffOrOnAgain) {
  // Switched off while the helper comes up: the helper is told to end, and
  // nothing of the link is left.
  bool once = true;
  fake.kernel.sentWhileWaiting = [&] {
    if (std::exchange(once, false)) link.UnloadHookLibrary();
  };
  link.LoadHookLibrary(kListWindow);
  EXPECT_FALSE(link.Loaded());
  EXPECT_FALSE(link.Helper64Running());
  ASSERT_EQ(fake.shell.started.size(), 1u);
  EXPECT_EQ(fake.modules.References(kLibraryPath), 0);
  EXPECT_FALSE(fake.kernel.Exists(on));

  // Switched on again while the old helper ends: the new helper is started
  // only once the old one has seen its "off", and the new load stays.
  fake.kernel.sentWhileWaiting = nullptr;
  waitsOn = 0;
  link.LoadHookLibrary(kListWindow);
  ASSERT_EQ(fake.shell.started.size(), 2u);
  once = true;
  std::vector<std::string> order;
  fake.shell.onProcessWait = [&](fake::StartedProcess& helper, std::uint32_t timeoutMs) {
    const auto off = fake.kernel.Find(offName);
    *helper.ended = off && off->signaled;
    if (timeoutMs > 0)
      order.push_back("helper " + helper.parameters + " waited for, ended " +
                      std::to_string(*helper.ended));
  };
  fake.shell.sentWhileWaiting = [&] {
    if (!std::exchange(once, false)) return;
    waitsOn = 0;
    link.LoadHookLibrary(kListWindow + 2);
    order.push_back("loaded again, helpers started " + std::to_string(fake.shell.started.size()));
  };
  link.UnloadHookLibrary();
  const std::string pid = std::to_string(fake.system.currentProcessId);
  EXPECT_EQ(order, (std::vector<std::string>{"loaded again, helpers started 2",
                                             "helper " + pid + " waited for, ended 1"}));
  EXPECT_EQ(fake.shell.started.size(), 3u);
  EXPECT_TRUE(link.Loaded());
  EXPECT_TRUE(link.Helper64Running());
  EXPECT_EQ(fake.modules.References(kLibraryPath), 1);
  EXPECT_EQ(fake.kernel.ReadUInt32(HookBlockName), kListWindow + 2);
  EXPECT_FALSE(fake.kernel.Find(offName)->signaled);  // the new helper's own
  fake.shell.onProcessWait = nullptr;
  fake.shell.sentWhileWaiting = nullptr;
}

}  // namespace
}  // namespace corvelle
