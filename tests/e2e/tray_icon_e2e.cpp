// The program's own tray icon against Wine's real notify-icon calls.

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_platform.h"
#include "tests/e2e/harness/harness.h"
#include "tray/notify_call_queue.h"
#include "tray/tray_icon.h"

namespace corvelle {
namespace {

// Used both to create the icon and to filter the spy's events.
constexpr std::uint32_t kIconId = 42;

// Reduces events to their message codes, so their order can be compared in one expectation.
std::vector<std::uint32_t> Messages(const std::vector<e2e::TrayEvent>& events) {
  std::vector<std::uint32_t> messages;
  for (const auto& event : events) messages.push_back(event.message);
  return messages;
}

class TrayIconE2E : public ::testing::TestWithParam<bool> {
 protected:
  // Constructed first so the spy is listening before the icon makes any call.
  e2e::TraySpy spy;  // first, so that every call of the icon finds it
  win32::Win32Platform win;
  IconHandle appIcon = win32::FromHicon(::LoadIconA(nullptr, IDI_APPLICATION));
  // Declared after win and appIcon, which it is initialised from.
  TQvtrayIcon icon{win, "Corvelle", appIcon, 0, kIconId};

  // Only events for this icon's window and id count.
  std::vector<e2e::TrayEvent> IconEvents() const { return spy.EventsOf(icon.Handle(), kIconId); }
};

TEST_P(TrayIconE2E, ShownRetippedAndHiddenReachTheAreaInOrder) {
  const bool useThread = GetParam();
  icon.UseThread = useThread;

  // Each step waits for the one before: workers may finish in any order.
  EXPECT_EQ(icon.ShowIcon(), !useThread) << "a worker's outcome is never known";
  // Waits until this icon has one event before the next step can run.
  ASSERT_TRUE(spy.WaitForCount(icon.Handle(), kIconId, 1)) << e2e::Describe(spy.Events());
  icon.SetTip("Corvelle - 3 icons hidden");
  ASSERT_TRUE(spy.WaitForCount(icon.Handle(), kIconId, 2)) << e2e::Describe(spy.Events());
  EXPECT_EQ(icon.HideIcon(), !useThread);
  ASSERT_TRUE(spy.WaitForCount(icon.Handle(), kIconId, 3)) << e2e::Describe(spy.Events());

  const auto events = IconEvents();
  ASSERT_EQ(Messages(events),
            (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_MODIFY, nim::NIM_DELETE}))
      << e2e::Describe(events);
  // The add's flags are compared as a whole value.
  EXPECT_EQ(events[0].flags, 7u);
  EXPECT_EQ(events[0].callbackMessage, TrayCallbackMessage);
  EXPECT_EQ(events[0].tip, "Corvelle");
  EXPECT_GT(events[0].iconWidth, 0u) << "the add carries the icon";
  EXPECT_EQ(events[1].tip, "Corvelle - 3 icons hidden");
  // Added is cleared once the icon is hidden.
  EXPECT_FALSE(icon.Added);
}

INSTANTIATE_TEST_SUITE_P(DirectAndThreaded, TrayIconE2E, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UseThread" : "Direct"; });

TEST(TrayIconRefusedE2E, RefusedAddIsReportedAndStillRemovedLater) {
  e2e::TraySpy spy;
  win32::Win32Platform win;
  TQvtrayIcon icon{win, "Corvelle", 0, 0, kIconId};
  spy.SetAnswer(false);

  // A refused add returns false, yet Added is set, so a later hide still sends the delete.
  EXPECT_FALSE(icon.ShowIcon());
  EXPECT_TRUE(icon.Added);
  spy.SetAnswer(true);
  EXPECT_TRUE(icon.HideIcon());
  EXPECT_EQ(Messages(spy.EventsOf(icon.Handle(), kIconId)),
            (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_DELETE}));
}

TEST(TrayIconCallbackE2E, RightButtonUpFromAnotherProcessRaisesMouseUp) {
  win32::Win32Platform win;
  TQvtrayIcon icon{win, "Corvelle", 0, 0, kIconId};
  std::vector<TMouseButton> ups;
  int otherEvents = 0;
  icon.OnMouseUp = [&](TQvtrayIcon&, TMouseButton button) { ups.push_back(button); };
  icon.OnMouseDown = [&](TQvtrayIcon&, TMouseButton) { ++otherEvents; };
  icon.OnDblClick = [&](TQvtrayIcon&, TMouseButton) { ++otherEvents; };
  icon.OnMouseMove = [&](TQvtrayIcon&) { ++otherEvents; };

  // The line format TrayClient takes: a post to the icon's window with its callback message, its
  // id as wparam and the mouse message as lparam.
  const std::string post = "post hwnd=" + std::to_string(icon.Handle()) +
                           " msg=" + std::to_string(TrayCallbackMessage) +
                           " wparam=" + std::to_string(kIconId) + " lparam=";
  // The middle button's release comes first and must raise nothing.
  e2e::TrayClient client({post + "520", post + "517"});

  // Once the mouse-up has arrived, the rest of the queue is pumped so any later event would still
  // be counted.
  ASSERT_TRUE(e2e::WaitUntil([&] { return !ups.empty(); }));
  e2e::PumpMessages();
  EXPECT_EQ(ups, std::vector<TMouseButton>{TMouseButton::mbRight});
  EXPECT_EQ(otherEvents, 0);
}

TEST(TrayIconCallbackE2E, OtherMessagesGetTheDefaultAnswer) {
  win32::Win32Platform win;
  TQvtrayIcon icon{win, "Corvelle", 0, 0, kIconId};
  char title[16] = {};
  // WM_SETTEXT and WM_GETTEXT only work when DefWindowProc handles them.
  ::SetWindowTextA(win32::ToHwnd(icon.Handle()), "probe");
  ::GetWindowTextA(win32::ToHwnd(icon.Handle()), title, sizeof title);
  EXPECT_STREQ(title, "probe");
}

TEST(TrayIconWorkersE2E, CallsStillQueuedWhenThePlatformGoesAreMadeFirst) {
  // Re-adds queued with a delay just before the program ends: the platform
  // waits for its workers, which would otherwise wake to call a destroyed
  // shell (and execute address 0 through its abstract base's table).
  e2e::TraySpy spy;
  std::vector<std::uint32_t> ids;
  {
    win32::Win32Platform win;
    for (std::uint32_t id : {61u, 62u, 63u}) {
      NotifyIconData data;
      data.hWnd = spy.Handle();
      data.uID = id;
      data.uFlags = nim::NIF_TIP;
      data.SetTip("late");
      // Delays grow by 100 per id: 61 waits 300, 62 waits 400, 63 waits 500, all still pending
      // when the platform's scope ends.
      NotifyCallQueue::Of(win).Push(nim::NIM_ADD, data, 0, 300 + 100 * (id - 61));
      ids.push_back(id);
    }
  }
  // Each id has exactly one add, so every queued call was made before the platform was destroyed.
  for (std::uint32_t id : ids) {
    EXPECT_EQ(Messages(spy.EventsOf(spy.Handle(), id)), std::vector<std::uint32_t>{nim::NIM_ADD})
        << id << e2e::Describe(spy.Events());
  }
}

}  // namespace
}  // namespace corvelle
