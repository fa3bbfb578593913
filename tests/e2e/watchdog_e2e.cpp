// corvelle.exe's watchdog, corvelle-watchdog.exe, with the real program and
// hook library: Corvelle killed with an icon held back and a window sent to
// the tray gets both back within a few seconds; a normal exit takes the
// watchdog along and leaves it nothing to do.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/watchdog_block.h"
#include "platform/types.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr char kWindowTitle[] = "Corvelle watched window";
// Posted to the tray client after everything else, so that when it is logged
// every message posted before it has been logged too.
constexpr UINT kMarker = WM_USER + 77;

// The watchdogs that the process `parent` started.
std::vector<std::uint32_t> WatchdogsOf(std::uint32_t parent) {
  return e2e::ProcessesStartedBy(parent, WatchdogExeName);
}

class WatchdogE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::DeleteSettings();
    // The tray client's executable is remembered as hidden.
    ASSERT_TRUE(e2e::RememberHidden("TRAYCLIENT.EXE"));
  }
  void TearDown() override { e2e::DeleteSettings(); }

  // Starts Corvelle and waits until its hook is on, the programs running
  // before it were asked for their icons (a client started before that is
  // asked too, and its first add taken for an answer), and its watchdog runs.
  void Start() {
    app_.Start();
    ASSERT_TRUE(e2e::WaitUntil([&] { return WatchdogsOf(Pid()).size() == 1; })) << "no watchdog";
  }
  std::uint32_t Pid() { return app_.Process().Pid(); }
  // The running instance's watchdog, held so that its end can be seen.
  win32::UniqueProcess Watchdog() {
    const auto found = WatchdogsOf(Pid());
    if (found.size() != 1) return {};
    return win32::UniqueProcess(::OpenProcess(SYNCHRONIZE, FALSE, found.front()));
  }

  // A client whose icon Corvelle keeps from the notification area.
  void StartHiddenClient() {
    client_.emplace(std::vector<std::string>{"add id=5 tip=\"Hidden one\""});
    ASSERT_TRUE(client_->WaitForLine("notify add")) << client_->Log().Dump();
    EXPECT_TRUE(spy_.EventsOf(client_->Window("main"), 5).empty())
        << "kept from the notification area: " << e2e::Describe(spy_.Events());
  }

  // Sends the test's window to the tray; answers the icon's add.
  e2e::TrayEvent SendToTray(e2e::TestWindow& window) {
    e2e::TrayEvent add;
    const auto trayed = [&] { return ::IsWindowVisible(window.hwnd()) == FALSE; };
    EXPECT_TRUE(e2e::GiveInput({.give = [&] { return window.Type("ctrl+alt+m"); },
                                .effect = trayed,
                                .trace = [&] { return std::to_string(trayed()); }}));
    EXPECT_TRUE(spy_.WaitFor([&](const auto& events) {
      for (const auto& event : events) {
        if (event.message == nim::NIM_ADD && event.tip == kWindowTitle) add = event;
      }
      return add.window != 0;
    })) << e2e::Describe(spy_.Events());
    return add;
  }

  // How many "TaskbarCreated" the client has seen once every message posted
  // to it so far has arrived.
  std::size_t TaskbarCreatedSeen() {
    const WPARAM marker = ++markers_;
    ::PostMessageA(win32::ToHwnd(client_->Window("main")), kMarker, marker, 0);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "callback win=main msg=0x%04x wparam=%u", kMarker,
                  static_cast<unsigned>(marker));
    EXPECT_TRUE(client_->WaitForLine(prefix)) << client_->Log().Dump();
    const auto lines = client_->Lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
      return l.rfind("taskbarcreated", 0) == 0;
    }));
  }

  e2e::TraySpy spy_;
  e2e::CorvelleRun app_;
  std::optional<e2e::TrayClient> client_;
  WPARAM markers_ = 0;
};

TEST_F(WatchdogE2E, CorvelleKilledGivesBackTheHiddenIconAndTheWindowSentToTheTray) {
  Start();
  const win32::UniqueProcess watchdog = Watchdog();
  ASSERT_TRUE(watchdog);
  StartHiddenClient();
  const WindowHandle client = client_->Window("main");
  e2e::TestWindow window(kWindowTitle);
  const e2e::TrayEvent trayed = SendToTray(window);
  ASSERT_NE(trayed.window, 0u);
  spy_.Clear();

  app_.Process().Kill();

  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(window.hwnd()) != FALSE; }, 5s))
      << "the window sent to the tray is still hidden";
  EXPECT_TRUE(e2e::WaitUntil(
      [&] { return e2e::LastCallIs(spy_, trayed.window, trayed.id, nim::NIM_DELETE); }, 5s))
      << "its icon is left behind: " << e2e::Describe(spy_.Events());
  // The client is told, and its icon, added again as a well-behaved program
  // does, now reaches the notification area: the hook lets it through.
  ASSERT_TRUE(client_->WaitForLine("taskbarcreated win=main", 5s)) << client_->Log().Dump();
  ASSERT_TRUE(client_->Run("add id=5 tip=\"Hidden one\""));
  EXPECT_TRUE(spy_.WaitFor([&](const auto&) {
    const auto events = spy_.EventsOf(client, 5);
    return !events.empty() && events.back().message == nim::NIM_ADD &&
           events.back().tip == "Hidden one";
  })) << e2e::Describe(spy_.Events());
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ProcessEnded(watchdog); }))
      << "the watchdog runs on";

  // Nothing of the dead instance keeps the next one from starting.
  app_.Reset();
  Start();
}

TEST_F(WatchdogE2E, ANormalExitTakesTheWatchdogAlongAndLeavesItNothingToDo) {
  Start();
  const win32::UniqueProcess watchdog = Watchdog();
  ASSERT_TRUE(watchdog);
  StartHiddenClient();
  e2e::TestWindow window(kWindowTitle);
  SendToTray(window);
  const std::size_t seenBefore = TaskbarCreatedSeen();

  // Exit, answered Yes, as the user would.
  ASSERT_TRUE(e2e::AnswerExit(e2e::CorvelleMainWindow(), true));
  // Pumping: the program's end posts the restore of the test's window to
  // this thread.
  ASSERT_TRUE(e2e::WaitUntil([&] { return !app_.Running(); })) << "still running";
  EXPECT_EQ(app_.Process().Wait(0ms), 0u);

  EXPECT_TRUE(e2e::ProcessEnded(watchdog)) << "the watchdog outlived the program";
  // The show was posted to this thread's window before the program ended.
  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(window.hwnd()) != FALSE; }));
  EXPECT_EQ(TaskbarCreatedSeen(), seenBefore) << "a normal exit broadcasts nothing";
}

}  // namespace
}  // namespace corvelle
