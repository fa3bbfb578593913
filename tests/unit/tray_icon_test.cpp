/*
 * Unit tests for TQvtrayIcon against a fake platform: the fixture builds a fake program window and
 * an icon with ID 7, and each test drives ShowIcon, HideIcon, SetTip, UpdateIcon or a sent
 * callback message, then reads the notify calls the fake shell recorded. The icon's Added flag
 * decides which calls reach the shell. UseThread moves the calls onto workers that run only when
 * RunWorkers is called, and the fake timers record how long each worker slept. The fixture relies
 * on member order: fake is built before mainWindow and icon, which both use it.
 */
#include "tray/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

class TrayIconTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  WindowHandle mainWindow = fake.AddProgramWindow("C:\\Corvelle\\corvelle.exe", "TfrmMain");
  // Tip "Corvelle", icon handle 0x1234, owner mainWindow and ID 7; the first test reads each of
  // these back from the record sent to the shell.
  TQvtrayIcon icon{fake, "Corvelle", 0x1234, mainWindow, 7};
};

TEST_F(TrayIconTest, ShowFillsTheRecordAndAdds) {
  EXPECT_TRUE(icon.ShowIcon());
  EXPECT_TRUE(icon.Added);
  ASSERT_EQ(fake.shell.calls.size(), 1u);
  const NotifyIconData& data = fake.shell.calls[0].data;
  EXPECT_EQ(fake.shell.calls[0].message, nim::NIM_ADD);
  EXPECT_EQ(data.cbSize, 88u);
  // The record names the icon's own window, not mainWindow, so callback messages from the area
  // arrive at the icon.
  EXPECT_EQ(data.hWnd, icon.Handle());
  EXPECT_EQ(data.uID, 7u);
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.uCallbackMessage, 1197u);
  EXPECT_EQ(data.hIcon, 0x1234u);
  EXPECT_EQ(data.Tip(), "Corvelle");
}

TEST_F(TrayIconTest, HideOnlyWhenAdded) {
  // Before any show, HideIcon answers false and nothing is sent.
  EXPECT_FALSE(icon.HideIcon());
  EXPECT_TRUE(fake.shell.calls.empty());
  icon.ShowIcon();
  icon.ShowIcon();  // a second show removes first
  EXPECT_TRUE(icon.HideIcon());
  EXPECT_FALSE(icon.Added);
  EXPECT_EQ(fake.shell.Messages(), (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_DELETE,
                                                               nim::NIM_ADD, nim::NIM_DELETE}));
}

// ShowIcon passes on the shell's refusal, but Added is set anyway, so the later HideIcon still
// sends a delete.
TEST_F(TrayIconTest, FailedAddStillCountsAsAdded) {
  fake.shell.notifyResult = false;
  EXPECT_FALSE(icon.ShowIcon());
  EXPECT_TRUE(icon.Added);
  icon.HideIcon();
  EXPECT_EQ(fake.shell.Messages(), (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_DELETE}));
}

TEST_F(TrayIconTest, TipIsCutTo63Characters) {
  // The icon is not added yet, so SetTip only stores the 70 characters; ShowIcon cuts them to 63,
  // and a SetTip after that sends a modify.
  icon.SetTip(std::string(70, 'x'));
  EXPECT_TRUE(fake.shell.calls.empty());  // not added: only stored
  icon.ShowIcon();
  EXPECT_EQ(fake.shell.calls[0].data.Tip(), std::string(63, 'x'));
  icon.SetTip("new");
  EXPECT_EQ(fake.shell.calls.back().message, nim::NIM_MODIFY);
  EXPECT_EQ(fake.shell.calls.back().data.Tip(), "new");
}

TEST_F(TrayIconTest, UpdateDoesNothingUntilAdded) {
  // Without a prior show, UpdateIcon sends no modify.
  icon.UpdateIcon();
  EXPECT_TRUE(fake.shell.calls.empty());
}

TEST_F(TrayIconTest, WorkersCarryTheCallsAndAnswerFalse) {
  // With UseThread set, each call is queued for a worker and its method answers false; nothing
  // reaches the shell until RunWorkers, which then runs the calls in queue order.
  icon.UseThread = true;
  EXPECT_FALSE(icon.ShowIcon());
  EXPECT_TRUE(fake.shell.calls.empty());
  // Assigned to the field rather than through SetTip, so nothing is sent and the queued add must
  // still carry the old tip.
  icon.Tip = "changed before the worker ran";
  icon.UpdateIcon();
  EXPECT_FALSE(icon.HideIcon());
  fake.shell.RunWorkers();
  ASSERT_EQ(fake.shell.Messages(),
            (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_MODIFY, nim::NIM_DELETE}));
  EXPECT_EQ(fake.shell.calls[0].data.Tip(), "Corvelle");  // each worker has its own copy
  EXPECT_TRUE(fake.shell.calls[0].byWorker);
}

TEST_F(TrayIconTest, WorkerDelayIsWaitedOutByTheWorker) {
  NotifyIconData data;
  data.uID = 3;
  // The worker is asked to wait 300 before its call.
  TShellNotifyIconTread::Create(fake, nim::NIM_ADD, data, 300);
  EXPECT_TRUE(fake.timers.sleeps.empty()) << "the caller never sleeps";
  fake.shell.RunWorkers();
  EXPECT_EQ(fake.timers.sleeps, std::vector<std::uint32_t>{300});
  ASSERT_EQ(fake.shell.calls.size(), 1u);
  EXPECT_TRUE(fake.shell.calls[0].byWorker);

  // Time that passed since the call was queued counts.
  TShellNotifyIconTread::Create(fake, nim::NIM_ADD, data, 300);
  fake.timers.Advance(200);
  fake.shell.RunWorkers();
  // 300 asked minus the 200 the clock already advanced leaves a sleep of 100.
  EXPECT_EQ(fake.timers.sleeps, (std::vector<std::uint32_t>{300, 100}));
}

// The own icon's final remove at program end is direct; a change still
// queued for it reaches the area first.
TEST_F(TrayIconTest, ADirectCallComesAfterTheIconsQueuedCalls) {
  icon.UseThread = true;
  icon.ShowIcon();
  icon.SetTip("queued");
  icon.UseThread = false;
  // The direct HideIcon first sends the add and modify still queued for this icon, in order, on
  // the caller's side, then its own delete.
  EXPECT_TRUE(icon.HideIcon());
  EXPECT_EQ(fake.shell.Messages(),
            (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_MODIFY, nim::NIM_DELETE}));
  for (const auto& call : fake.shell.calls) EXPECT_FALSE(call.byWorker);
  fake.shell.RunWorkers();
  EXPECT_EQ(fake.shell.calls.size(), 3u) << "nothing left for the workers";
  EXPECT_TRUE(fake.shell.Area().empty());
}

TEST_F(TrayIconTest, DestroyRemovesAnAddedIcon) {
  {
    // Leaving the inner scope destroys this icon, and its destructor sends the delete because it
    // was added.
    TQvtrayIcon shown(fake, "tip", 1, mainWindow, 9);
    shown.ShowIcon();
  }
  EXPECT_EQ(fake.shell.Messages(), (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_DELETE}));
}

// Each of the eleven messages is sent with ID 7 and answered 0. Seven of them reach a handler: a
// move without a button, then down, up and double click for button 0 and again for button 1.
TEST_F(TrayIconTest, CallbackMessagesBecomeMouseEvents) {
  std::vector<std::string> events;
  // record makes a handler that logs its kind followed by the button's integer value.
  auto record = [&](const char* kind) {
    return [&events, kind](TQvtrayIcon&, TMouseButton button) {
      events.push_back(std::string(kind) + std::to_string(static_cast<int>(button)));
    };
  };
  icon.OnMouseDown = record("down");
  icon.OnMouseUp = record("up");
  icon.OnDblClick = record("dbl");
  icon.OnMouseMove = [&](TQvtrayIcon&) { events.push_back("move"); };

  for (LParam mouse : {512, 513, 514, 515, 516, 517, 518, 519, 520, 521, 522}) {
    EXPECT_EQ(fake.windows.SendMessage(icon.Handle(), TrayCallbackMessage, 7, mouse), 0);
  }
  EXPECT_EQ(events,
            (std::vector<std::string>{"move", "down0", "up0", "dbl0", "down1", "up1", "dbl1"}));
}

// With only the up handler assigned, every other mouse message is answered
// and goes nowhere; the one handler still runs for both buttons.
TEST_F(TrayIconTest, UnassignedEventsAreSkipped) {
  std::vector<TMouseButton> ups;
  icon.OnMouseUp = [&](TQvtrayIcon&, TMouseButton button) { ups.push_back(button); };

  for (LParam mouse : {512, 513, 514, 515, 516, 517, 518, 519, 520, 521, 522}) {
    EXPECT_EQ(fake.windows.SendMessage(icon.Handle(), TrayCallbackMessage, 7, mouse), 0);
  }
  EXPECT_EQ(ups, (std::vector<TMouseButton>{TMouseButton::mbLeft, TMouseButton::mbRight}));
}

// The path of the main window's process comes back upper-cased and is kept: clearing the process
// list leaves the answer unchanged, but once the window is destroyed the answer is empty.
TEST_F(TrayIconTest, ExeNameIsUpperCasedAndCachedWhileTheWindowLives) {
  EXPECT_EQ(icon.GetExeName(), "C:\\CORVELLE\\CORVELLE.EXE");
  fake.system.processes->clear();
  EXPECT_EQ(icon.GetExeName(), "C:\\CORVELLE\\CORVELLE.EXE");
  fake.windows.DestroyWindow(mainWindow);
  EXPECT_EQ(icon.GetExeName(), "");
}

}  // namespace
}  // namespace corvelle
