// 64-bit programs on a 64-bit Windows (a WoW64 prefix; scripts/test runs
// this suite alone in one): the 32-bit corvelle.exe starts its 64-bit helper,
// which brings Razido64.dll into 64-bit programs, so that a 64-bit tray
// client's icon is captured, hidden and shown from the grid and reached by a
// click there exactly as a 32-bit one's. The helper ends with Corvelle,
// however Corvelle ends, and a killed helper holds up no program's calls.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/hook_link.h"
#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

// The helper that the running Corvelle started, held so that its end can be
// seen and it can be ended; empty when none came.
win32::UniqueProcess HelperOf(e2e::CorvelleRun& run) {
  std::vector<std::uint32_t> found;
  e2e::WaitUntil([&] {
    found = e2e::ProcessesStartedBy(run.Process().Pid(), Hook64HelperName);
    return found.size() == 1;
  });
  if (found.size() != 1) return {};
  return win32::UniqueProcess(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, found.front()));
}

bool IsLastOf(const e2e::TraySpy& spy, WindowHandle owner, std::uint32_t id,
              std::uint32_t message) {
  const auto events = spy.EventsOf(owner, id);
  return !events.empty() && events.back().message == message;
}

// The first event of `message` among the owner's events after the first
// `from`; empty when there is none yet.
std::optional<e2e::TrayEvent> FindAfter(const e2e::TraySpy& spy, WindowHandle owner,
                                        std::uint32_t id, std::size_t from, std::uint32_t message) {
  const auto events = spy.EventsOf(owner, id);
  for (std::size_t i = from; i < events.size(); ++i) {
    if (events[i].message == message) return events[i];
  }
  return std::nullopt;
}

class Wow64E2E : public ::testing::Test {
 protected:
  void SetUp() override {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64)
        << "this suite needs a 64-bit prefix (WINEARCH=win64)";
    e2e::DeleteSettings();
  }
  void TearDown() override { e2e::DeleteSettings(); }

  e2e::CorvelleRun run_;
};

TEST_F(Wow64E2E, A64BitProgramsIconIsCapturedHiddenShownAndClickedFromTheGrid) {
  e2e::TraySpy spy;
  ASSERT_NO_FATAL_FAILURE(run_.Start());
  const win32::UniqueProcess helper = HelperOf(run_);
  ASSERT_TRUE(helper) << "no " << Hook64HelperName;

  // It declares the fourth version (on its second record, 504 bytes in 64-bit).
  // Its icon is one colour, which the 64-bit hook sends along once Corvelle
  // finds it cannot copy it.
  e2e::TrayClient client({"add id=5 icon=solid rgb=0xE01030 side=16 tip=\"Sixty-four\"",
                          "setversion id=5 version=4 size=504"},
                         e2e::ToolPath("trayclient64.exe"));
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  const WindowHandle owner = client.Window("main");
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ListHoldsIcon(owner, 5); }))
      << "the 64-bit client's icon is not in the list";

  ASSERT_NO_FATAL_FAILURE(run_.ShowByOwnIcon(spy));
  const HWND grid = e2e::FindChildOfClass(run_.Main(), "CorvelleGrid");
  ASSERT_NE(grid, nullptr);
  // The first row: its box, then its icon, in the row's middle.
  POINT box{8, 8};
  POINT icon{26, 8};
  ::ClientToScreen(grid, &box);
  ::ClientToScreen(grid, &icon);
  // The box toggles: a click is given again only when the owner's calls show
  // that the one before did not arrive. Shown again, the icon is added and
  // its version declared after the add, so the add need not be the last call.
  const auto ownerCalls = [&] { return std::to_string(spy.EventsOf(owner, 5).size()); };
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(box); },
                              .effect = [&] { return IsLastOf(spy, owner, 5, nim::NIM_DELETE); },
                              .trace = ownerCalls}))
      << "not hidden: " << e2e::Describe(spy.Events());
  const std::size_t hiddenAt = spy.EventsOf(owner, 5).size();
  const auto added = [&] { return FindAfter(spy, owner, 5, hiddenAt, nim::NIM_ADD); };
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(box); },
                              .effect = [&] { return added().has_value(); },
                              .trace = ownerCalls}))
      << "not shown again: " << e2e::Describe(spy.Events());
  EXPECT_EQ(added()->tip, "Sixty-four");
  EXPECT_EQ(added()->PixelsOf(0xE01030), 16u * 16u) << e2e::Describe(*added());
  EXPECT_FALSE(FindAfter(spy, owner, 5, hiddenAt, nim::NIM_DELETE).has_value())
      << "hidden again: " << e2e::Describe(spy.EventsOf(owner, 5));

  // In the version-4 form: the message in the low word, the ID in the high
  // one, and the selection after the release.
  const auto received = [&](std::uint32_t message) {
    const std::string lParam = " lparam=" + std::to_string((5u << 16) | message);
    for (const std::string& line : client.Lines()) {
      if (line.rfind("callback win=main msg=0x8001 ", 0) == 0 &&
          line.find(lParam) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  const auto callbacks = [&] {
    std::size_t count = 0;
    for (const std::string& line : client.Lines()) {
      if (line.rfind("callback win=main ", 0) == 0) ++count;
    }
    return std::to_string(count);
  };
  EXPECT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(icon); },
                              .effect = [&] { return received(WM_LBUTTONUP); },
                              .trace = callbacks}))
      << client.Log().Dump();
  EXPECT_TRUE(e2e::WaitUntil([&] { return received(nim::NIN_SELECT); })) << client.Log().Dump();

  // A normal exit takes the helper along.
  ASSERT_NO_FATAL_FAILURE(run_.Exit(true));
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ProcessEnded(helper); })) << "the helper stays";
}

TEST_F(Wow64E2E, TheHelperEndsWithAKilledCorvelleAndAKilledHelperHoldsUpNoProgram) {
  ASSERT_NO_FATAL_FAILURE(run_.Start());
  const win32::UniqueProcess first = HelperOf(run_);
  ASSERT_TRUE(first);
  run_.Process().Kill();
  run_.Reset();
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ProcessEnded(first); }))
      << "the helper outlives a killed Corvelle";

  ASSERT_NO_FATAL_FAILURE(run_.Start());
  const win32::UniqueProcess second = HelperOf(run_);
  ASSERT_TRUE(second);
  e2e::TrayClient client({"add id=7 tip=Before"}, e2e::ToolPath("trayclient64.exe"));
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  ASSERT_TRUE(::TerminateProcess(second.get(), 9));
  ASSERT_EQ(::WaitForSingleObject(second.get(), 10000), WAIT_OBJECT_0);

  // Calls of a program the library is in, and of one started afterwards,
  // return at once; the running Corvelle still hears the first.
  ASSERT_TRUE(client.Run("modify id=7 tip=After"));
  const auto modify = client.WaitForLine("notify modify");
  ASSERT_TRUE(modify) << client.Log().Dump();
  EXPECT_NE(modify->find("result=1"), std::string::npos) << *modify;
  e2e::TrayClient later({"add id=8 tip=Later"}, e2e::ToolPath("trayclient64.exe"));
  EXPECT_TRUE(later.WaitForLine("notify add")) << later.Log().Dump();
  EXPECT_TRUE(run_.Running());
  EXPECT_TRUE(e2e::ListHoldsIcon(client.Window("main"), 7));
  ASSERT_NO_FATAL_FAILURE(run_.Exit(true));
}

}  // namespace
}  // namespace corvelle
