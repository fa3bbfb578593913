// corvelle.exe as a user meets it: its own icon in the notification area,
// mouse events on it, a taskbar restart, and a clean exit.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"
#include "tray/tray_icon.h"

namespace corvelle {
namespace {

bool IsOwnIconAdd(const e2e::TrayEvent& event) {
  return event.message == nim::NIM_ADD && event.tip == "Corvelle";
}

TEST(AppE2E, ShowsItsIconReportsMouseEventsAndRemovesTheIconOnExit) {
  e2e::TraySpy spy;
  e2e::LogFile log("corvelle");
  e2e::ChildProcess app(e2e::ToolPath("corvelle.exe"), {"/log", log.Path()});

  ASSERT_TRUE(spy.WaitFor([](const auto& events) {
    return std::any_of(events.begin(), events.end(), IsOwnIconAdd);
  })) << e2e::Describe(spy.Events());
  const e2e::TrayEvent add = spy.Events().front();
  EXPECT_EQ(add.flags, 7u);
  EXPECT_EQ(add.callbackMessage, TrayCallbackMessage);
  EXPECT_EQ(add.iconWidth, static_cast<std::uint32_t>(::GetSystemMetrics(SM_CXSMICON)))
      << "the small program icon from the resources";

  const HWND iconWindow = win32::ToHwnd(add.window);
  ::PostMessageA(iconWindow, TrayCallbackMessage, add.id, WM_LBUTTONDOWN);
  ::PostMessageA(iconWindow, TrayCallbackMessage, add.id, WM_LBUTTONUP);
  ::PostMessageA(iconWindow, TrayCallbackMessage, add.id, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(log.WaitForLine("double click left")) << log.Dump();
  EXPECT_TRUE(log.WaitForLine("mouse down left", std::chrono::milliseconds(0)));
  EXPECT_TRUE(log.WaitForLine("mouse up left", std::chrono::milliseconds(0)));

  spy.Clear();
  spy.BroadcastTaskbarCreated();
  ASSERT_TRUE(spy.WaitFor([](const auto& events) {
    return std::any_of(events.begin(), events.end(), IsOwnIconAdd);
  })) << "the icon comes back after a taskbar restart"
      << e2e::Describe(spy.Events());

  spy.Clear();
  const HWND main = ::FindWindowA("CorvelleMainWindow", "Corvelle");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_EQ(app.Wait(e2e::kDefaultTimeout), 0u) << log.Dump();
  const auto events = spy.EventsOf(add.window, add.id);
  ASSERT_EQ(events.size(), 1u) << e2e::Describe(spy.Events());
  EXPECT_EQ(events[0].message, nim::NIM_DELETE);
  EXPECT_TRUE(log.WaitForLine("exit", std::chrono::milliseconds(0))) << log.Dump();
}

}  // namespace
}  // namespace corvelle
