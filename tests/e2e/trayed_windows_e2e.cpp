// Windows sent to the tray by the real corvelle.exe against the shell: a
// taskbar that starts again gets every trayed window's icon back, and the
// minimise hot key leaves the taskbar itself alone.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/handle_cast.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

std::size_t AddsWithTip(const std::vector<e2e::TrayEvent>& events, const std::string& tip) {
  return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const auto& e) {
    return e.message == nim::NIM_ADD && e.tip == tip;
  }));
}

class TrayedWindowsE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  // Ctrl+Alt+M with `window` in front, until it is hidden.
  bool SendToTray(e2e::TestWindow& window) {
    const auto trayed = [&] { return ::IsWindowVisible(window.hwnd()) == FALSE; };
    return e2e::GiveInput({.give = [&] { return window.Type("ctrl+alt+m"); },
                           .effect = trayed,
                           .trace = [&] { return std::to_string(trayed()); }});
  }

  e2e::CorvelleRun run_;
};

TEST_F(TrayedWindowsE2E, ATaskbarRestartGetsEveryTrayedWindowsIconAgain) {
  e2e::TraySpy spy;
  ASSERT_NO_FATAL_FAILURE(run_.Start());
  e2e::TestWindow first("Corvelle trayed first");
  e2e::TestWindow second("Corvelle trayed second");
  ASSERT_TRUE(SendToTray(first));
  ASSERT_TRUE(SendToTray(second));
  ASSERT_TRUE(spy.WaitFor([&](const auto& events) {
    return AddsWithTip(events, first.Title()) == 1 && AddsWithTip(events, second.Title()) == 1;
  })) << e2e::Describe(spy.Events());

  spy.BroadcastTaskbarCreated();
  EXPECT_TRUE(spy.WaitFor([&](const auto& events) {
    return AddsWithTip(events, first.Title()) == 2 && AddsWithTip(events, second.Title()) == 2;
  })) << e2e::Describe(spy.Events());
  EXPECT_FALSE(::IsWindowVisible(first.hwnd()));
  EXPECT_FALSE(::IsWindowVisible(second.hwnd()));

  ASSERT_NO_FATAL_FAILURE(run_.Exit(true));
  EXPECT_TRUE(e2e::WaitUntil([&] {
    return ::IsWindowVisible(first.hwnd()) != FALSE && ::IsWindowVisible(second.hwnd()) != FALSE;
  }));
}

TEST_F(TrayedWindowsE2E, TheMinimiseHotKeyLeavesTheTaskbarInFrontAlone) {
  e2e::TraySpy spy;
  ASSERT_NO_FATAL_FAILURE(run_.Start());
  // The spy's "Shell_TrayWnd" made a visible bar along the bottom, in front.
  const HWND taskbar = win32::ToHwnd(spy.Handle());
  ::SetWindowPos(taskbar, HWND_TOPMOST, 0, 738, 1024, 30, SWP_SHOWWINDOW);
  ::SetForegroundWindow(taskbar);
  ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetForegroundWindow() == taskbar; }));
  ASSERT_TRUE(e2e::TypeKeys(taskbar, "", "ctrl+alt+m"));

  // The hot keys are handled in order: once a window typed to afterwards
  // is trayed, the taskbar's was handled before it.
  e2e::TestWindow window("Corvelle trayed after the taskbar");
  ASSERT_TRUE(SendToTray(window));
  ASSERT_TRUE(spy.WaitFor([&](const auto& events) {
    return AddsWithTip(events, window.Title()) == 1;
  })) << e2e::Describe(spy.Events());
  EXPECT_TRUE(::IsWindowVisible(taskbar));
  EXPECT_FALSE(::IsIconic(taskbar));
  EXPECT_EQ(AddsWithTip(spy.Events(), ""), 0u) << e2e::Describe(spy.Events());

  ::ShowWindow(taskbar, SW_HIDE);
  ASSERT_NO_FATAL_FAILURE(run_.Exit(true));
}

}  // namespace
}  // namespace corvelle
