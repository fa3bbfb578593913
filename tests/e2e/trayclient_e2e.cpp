// The tray client does what the Wine suites rely on: every way of calling
// Shell_NotifyIcon reaches the notification area, and callbacks are logged.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

// One parameter of the suite: `options` is appended to every command the client runs, and `name`
// becomes the instance's suffix through the naming lambda below.
struct Way {
  const char* options;
  const char* name;
};

class TrayClientWays : public ::testing::TestWithParam<Way> {};

// Each way runs the same add, modify and delete for icon 7 of the client's main window, so a way
// that drops or changes a call fails here.
TEST_P(TrayClientWays, AddModifyDeleteReachTheArea) {
  e2e::TraySpy spy;
  e2e::TrayClient client;
  const WindowHandle main = client.Window("main");
  const std::string options = GetParam().options;

  // The client's log is dumped only if the first command fails; the later commands stop the test
  // without it.
  ASSERT_TRUE(client.Run("add id=7 tip=\"first tip\" " + options)) << client.Log().Dump();
  ASSERT_TRUE(client.Run("modify id=7 flags=4 tip=second " + options));
  ASSERT_TRUE(client.Run("delete id=7 " + options));

  // Waits until the spy holds three events for (main, 7) before events[0] to events[2] are indexed
  // below; without the wait the indexing could read past the end.
  ASSERT_TRUE(spy.WaitForCount(main, 7, 3)) << e2e::Describe(spy.Events());
  const auto events = spy.EventsOf(main, 7);
  EXPECT_EQ(events[0].message, nim::NIM_ADD);
  EXPECT_EQ(events[0].tip, "first tip");
  EXPECT_EQ(events[0].callbackMessage, 0x8001u);
  EXPECT_GT(events[0].iconWidth, 0u);
  EXPECT_EQ(events[1].message, nim::NIM_MODIFY);
  EXPECT_EQ(events[1].flags, 4u);
  EXPECT_EQ(events[1].tip, "second");
  EXPECT_EQ(events[2].message, nim::NIM_DELETE);
  // Besides the spy's record, the client logs each notify call it makes, and the delete's line
  // must name the same window and id.
  EXPECT_TRUE(client.Log().WaitForLine("notify delete win=main id=7"));
}

// The naming lambda gives each instance its `name`, e.g.
// AllWays/TrayClientWays.AddModifyDeleteReachTheArea/WideLatest.
INSTANTIATE_TEST_SUITE_P(AllWays, TrayClientWays,
                         ::testing::Values(Way{"api=A", "AnsiFirstVersion"},
                                           Way{"api=A size=508", "AnsiLatest"},
                                           Way{"api=W", "WideFirstVersion"},
                                           Way{"api=W size=956", "WideLatest"},
                                           Way{"api=A via=dll", "AnsiFromItsDll"},
                                           Way{"api=W via=proc", "WideByAddress"}),
                         [](const auto& info) { return info.param.name; });

// The client gets an extra window `second`, owned by main; a message posted straight to it must
// come back as a callback line naming that window.
TEST(TrayClientE2E, LogsCallbacksAndRefusesBadCommands) {
  e2e::TrayClient client({"window second owner=main"});
  const HWND second = win32::ToHwnd(client.Window("second"));

  ::PostMessageA(second, 0x8001, 7, WM_RBUTTONUP);
  // WM_RBUTTONUP is 0x0205, so the expected line prints the lparam in decimal as 517, and the
  // wparam 7 as posted.
  const auto callback = client.Log().WaitForLine("callback win=second");
  ASSERT_TRUE(callback) << client.Log().Dump();
  EXPECT_EQ(*callback, "callback win=second msg=0x8001 wparam=7 lparam=517");

  // Both commands are refused: the first is no command at all, and the second names a window the
  // client never created.
  EXPECT_FALSE(client.Run("frobnicate"));
  EXPECT_FALSE(client.Run("add win=nowhere"));
  EXPECT_TRUE(client.Log().WaitForLine("error unknown command frobnicate"));
  EXPECT_EQ(client.Quit(), 0u) << "failures of commands sent later do not change the exit";
}

}  // namespace
}  // namespace corvelle
