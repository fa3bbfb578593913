/*
 * Tests how a captured tray icon copies an owner's notify record, takes itself out of the
 * notification area and puts itself back in its owner's name, keeps its state in the list's
 * auto-hide entries, runs an inactivity timer and forwards clicks to its owner. Every test runs
 * against a fake platform. The fake shell records a notify call made through a worker only once
 * the test runs the workers. Timers move only when the test advances them. Posted messages and
 * live icon copies are kept in lists the test reads. Icons added through the fixture are held by
 * its list and destroyed by DeleteIcon; loose icons are built with no list.
 */
#include "tray/owned_tray_icon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

// Callback message every record carries; clicks are expected to reach the owner under this
// message.
constexpr std::uint32_t kCallback = 0x8001;

// Builds an add record for `wnd` and `id`. The icon takes its own copy of the handle given here
// rather than keeping it.
TrayNotifyRecord Record(WindowHandle wnd, std::int32_t id, IconHandle icon = 0x5000,
                        std::u16string_view tip = u"Volume") {
  return fake::MakeNotifyRecord(nim::NIM_ADD, wnd, id, icon, tip, kCallback);
}

// Each test gets a fresh fake platform, a list bound to it, and one owner window registered under
// an executable path and class name. The members are declared in that order, so the list and the
// owner are built after the fake they use.
class OwnedTrayIconTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  TQvOwnedTrayIconList list{fake};
  WindowHandle owner = fake.AddProgramWindow("C:\\Windows\\VOLUME.EXE", "VolumeWnd");

  // An icon held by the list, as a capture makes it.
  TQvOwnedTrayIcon& Capture(WindowHandle wnd, std::int32_t id = 1) {
    // AddIcon alone creates no auto-hide entry; the FindOrAddForIcon call is what gives the icon
    // one, so tests that read Entry must capture.
    TQvOwnedTrayIcon& icon = list.AddIcon(Record(wnd, id));
    list.AutoHideList().FindOrAddForIcon(&icon, false);
    return icon;
  }
  // Looks up the icon's auto-hide entry by the icon's address; a missing entry fails the test.
  TQvIconParam& Entry(TQvOwnedTrayIcon& icon) {
    int index = -1;
    EXPECT_TRUE(list.AutoHideList().FindByIcon(&icon, index));
    return list.AutoHideList().Items(index);
  }
  // Calls made through workers are recorded only when the workers run, so they are run before the
  // message codes issued so far are read, in issue order.
  std::vector<std::uint32_t> Issued() {
    fake.shell.RunWorkers();
    return fake.shell.Messages();
  }
};

using Calls = std::vector<std::uint32_t>;

// Construction takes the window, id, callback message and tip from the record and copies the icon
// handle. The copy is destroyed with the icon, and neither construction nor destruction sends
// anything to the shell.
TEST_F(OwnedTrayIconTest, CreateTakesTheRecordAndCopiesTheIcon) {
  {
    TQvOwnedTrayIcon icon(fake, &list, Record(owner, 7, 0x5000, u"Volume"));
    EXPECT_EQ(icon.Wnd, owner);
    EXPECT_EQ(icon.IconID, 7u);
    EXPECT_EQ(icon.CallbackMessage, kCallback);
    EXPECT_EQ(icon.Tip, "Volume");
    EXPECT_NE(icon.Icon, 0u);
    EXPECT_NE(icon.Icon, 0x5000u);  // a copy of its own
    EXPECT_EQ(fake.windows.liveIconCopies, std::vector<IconHandle>{icon.Icon});
    // A fresh icon starts not added, shown, not auto-hidden, with nothing pending and its timer
    // off.
    EXPECT_FALSE(icon.Added || icon.Hidden || icon.WasHidden || icon.AutoHide());
    EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
    EXPECT_EQ(icon.LastIconHandle, 0u);
    EXPECT_FALSE(icon.InactiveTimer.Enabled());
  }
  EXPECT_TRUE(fake.windows.liveIconCopies.empty());
  EXPECT_TRUE(fake.shell.calls.empty());  // destruction issues nothing
}

// The record's tip field is read as wide characters when the platform id is 2 and as single bytes
// when it is 1. On both, a field with no terminator yields 64 characters, so the read stops at the
// end of the field.
TEST_F(OwnedTrayIconTest, TipIsReadByTheFamilyOfWindows) {
  struct Case {
    std::optional<std::uint32_t> platformId;
    std::vector<std::uint8_t> bytes;
    std::string tip;
  };
  // Both buffers are 128 bytes with no terminator; the wide one holds 64 two-byte characters.
  std::vector<std::uint8_t> fullAnsi(128, 'a');  // no NUL at all
  std::vector<std::uint8_t> fullWide;
  for (int i = 0; i < 64; ++i) fullWide.insert(fullWide.end(), {'a', 0});
  // In the first wide case the read stops at the first zero pair, so the 'x' after it is dropped.
  // In the second, 0x00E9 keeps its byte while 0x043B comes out as '?'.
  const Case cases[] = {
      {2, {'V', 0, 'o', 0, 'l', 0, 0, 0, 'x', 0}, "Vol"},
      {2, {0xE9, 0, 0x3B, 0x04}, "\xE9?"},  // converted by the code page
      {2, fullWide, std::string(64, 'a')},
      {1, {'V', 'o', 'l', 0, 'x'}, "Vol"},
      {1, fullAnsi, std::string(64, 'a')},  // 64 bytes on the older family
  };
  for (const Case& c : cases) {
    fake.system.platformId = c.platformId;
    // A new list is built after the platform id is set, and a loose icon is built beside it, so
    // each family is checked both through a list and by an icon with no list.
    TQvOwnedTrayIconList familyList(fake);
    TrayNotifyRecord record = Record(owner, 1, 0, u"");
    std::memcpy(record.szTip, c.bytes.data(), c.bytes.size());
    TQvOwnedTrayIcon icon(fake, &familyList, record);
    EXPECT_EQ(icon.Tip, c.tip) << "platform " << c.platformId.value_or(0);
    TQvOwnedTrayIcon loose(fake, nullptr, record);
    EXPECT_EQ(loose.Tip, c.tip) << "without a list, platform " << c.platformId.value_or(0);
  }
}

// A hide issues a delete through a worker in the owner's name: the owner's window, the id, the
// callback message and the icon's own copy. It leaves a delete pending, sets Hidden, latches
// WasHidden and records the hidden state in the entry. The tip set on IconData just before is sent
// unchanged.
TEST_F(OwnedTrayIconTest, HideTakesTheIconOutInTheOwnersName) {
  TQvOwnedTrayIcon& icon = Capture(owner, 3);
  icon.IconData.SetTip("earlier tip");
  icon.HideInTray();

  EXPECT_EQ(icon.PendingOp, TPendingOp::poDelete);
  EXPECT_TRUE(icon.Hidden);
  EXPECT_TRUE(icon.WasHidden);
  EXPECT_TRUE(icon.IsHidden());
  EXPECT_EQ(Entry(icon).IconState, IconStateHidden);
  ASSERT_EQ(Issued(), Calls{nim::NIM_DELETE});
  const fake::NotifyCall& call = fake.shell.calls[0];
  EXPECT_TRUE(call.byWorker);
  EXPECT_EQ(call.data.cbSize, 88u);
  EXPECT_EQ(call.data.hWnd, owner);
  EXPECT_EQ(call.data.uID, 3u);
  EXPECT_EQ(call.data.uFlags, 3u);
  EXPECT_EQ(call.data.uCallbackMessage, kCallback);
  EXPECT_EQ(call.data.hIcon, icon.Icon);
  EXPECT_EQ(call.data.Tip(), "earlier tip");  // left as it was
}

// An auto-hide icon's entry keeps the auto-hide state through a hide, so the setting outlives it.
TEST_F(OwnedTrayIconTest, HideRemembersHideIfInactiveForAnAutoHideIcon) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  icon.HideInTray();
  EXPECT_EQ(Entry(icon).IconState, IconStateAutoHide);
}

// With UseThread off, the delete is issued on the caller's thread and needs no worker run.
TEST_F(OwnedTrayIconTest, HideIsDirectWithoutWorkers) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.UseThread = false;
  icon.HideInTray();
  ASSERT_EQ(fake.shell.calls.size(), 1u);
  EXPECT_FALSE(fake.shell.calls[0].byWorker);
}

// A delete goes out only while the icon is in the area. A hide of an icon already taken out sets
// Hidden but leaves PendingOp at poNone and issues nothing. A show puts the icon back, so the next
// hide deletes again: four requests give three calls.
TEST_F(OwnedTrayIconTest, OnlyAnIconTheAreaHoldsIsTakenOutOfIt) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  EXPECT_TRUE(icon.InArea()) << "made from an owner's add that passed";
  icon.HideInTray();
  EXPECT_FALSE(icon.InArea());
  icon.PendingOp = TPendingOp::poNone;  // the hide came back
  // Hidden again (as the inactivity timer does): nothing to take out, and
  // nothing expected back.
  icon.HideInTray();
  EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
  EXPECT_TRUE(icon.Hidden);
  icon.ShowInTray(0);
  EXPECT_TRUE(icon.InArea());
  icon.HideInTray();
  EXPECT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD, nim::NIM_DELETE}));
}

// Here there is no capture, so no entry exists beforehand. With the owner destroyed, its
// executable name reads as empty. The hide still records its state, under an entry for the empty
// name.
TEST_F(OwnedTrayIconTest, HidingAnIconOfAGoneOwnerRemembersTheEmptyName) {
  TQvOwnedTrayIcon& icon = list.AddIcon(Record(owner, 1));
  fake.windows.DestroyWindow(owner);
  icon.HideInTray();
  int index = -1;
  ASSERT_TRUE(list.AutoHideList().FindByExeName("", index));
  EXPECT_EQ(list.AutoHideList().Items(index).IconState, IconStateHidden);
  EXPECT_EQ(Issued(), Calls{nim::NIM_DELETE});  // issued all the same
}

// A show issues an add carrying the current Tip, cut from 70 characters to 63 to fit the record's
// field. It sets poAdd, clears Hidden and stores the shown state in the entry. WasHidden stays set
// after a real hide.
TEST_F(OwnedTrayIconTest, ShowPutsTheIconBackWithItsTip) {
  TQvOwnedTrayIcon& icon = Capture(owner, 4);
  icon.HideInTray();
  icon.Tip = std::string(70, 't');
  icon.ShowInTray(0);

  EXPECT_EQ(icon.PendingOp, TPendingOp::poAdd);
  EXPECT_FALSE(icon.Hidden);
  EXPECT_TRUE(icon.WasHidden);  // it was hidden: the latch stays
  EXPECT_EQ(Entry(icon).IconState, IconStateShown);
  ASSERT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD}));
  const NotifyIconData& data = fake.shell.calls[1].data;
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.hWnd, owner);
  EXPECT_EQ(data.uID, 4u);
  EXPECT_EQ(data.Tip(), std::string(63, 't'));
}

// Showing an icon that is not hidden still issues an add, and WasHidden is cleared since nothing
// hid the icon.
TEST_F(OwnedTrayIconTest, ShowOfAShownIconAddsAgainAndClearsTheLatch) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.WasHidden = true;
  icon.ShowInTray(0);
  EXPECT_FALSE(icon.WasHidden);
  EXPECT_EQ(Issued(), Calls{nim::NIM_ADD});
}

// Unlike a hide, a show only updates an entry that exists: without a capture none is made. An
// auto-hide entry keeps its state through the show.
TEST_F(OwnedTrayIconTest, ShowCreatesNoEntryAndKeepsAnAutoHideState) {
  TQvOwnedTrayIcon& icon = list.AddIcon(Record(owner, 1));
  icon.ShowInTray(0);
  EXPECT_EQ(list.AutoHideList().Count(), 0);

  icon.SetAutoHide(true);
  icon.ShowInTray(0);
  EXPECT_EQ(Entry(icon).IconState, IconStateAutoHide);
}

// The delay given to ShowInTray is slept by the worker before its add, not by the caller. Without
// workers the add is issued at once and the delay is not slept.
TEST_F(OwnedTrayIconTest, ShowDelayIsWaitedOutOnlyByWorkers) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.ShowInTray(306);
  EXPECT_TRUE(fake.timers.sleeps.empty()) << "the caller never sleeps";
  EXPECT_EQ(Issued(), Calls{nim::NIM_ADD});
  EXPECT_EQ(fake.timers.sleeps, std::vector<std::uint32_t>{306});

  icon.UseThread = false;
  icon.ShowInTray(309);
  EXPECT_EQ(fake.timers.sleeps.size(), 1u);
  ASSERT_EQ(fake.shell.calls.size(), 2u);
  EXPECT_FALSE(fake.shell.calls[1].byWorker);
}

// SetHidden acts only when the value differs from the current state: four calls give one delete
// and one add.
TEST_F(OwnedTrayIconTest, SetHiddenActsOnlyOnAChange) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetHidden(false);
  EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
  icon.SetHidden(true);
  icon.SetHidden(true);
  icon.SetHidden(false);
  EXPECT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD}));
}

// SetAutoHide only records a state in the entry and issues nothing. Turning it off stores the
// hidden state although the icon is shown. A later SetHidden(false) finds the icon shown and
// leaves that stored state as it is.
TEST_F(OwnedTrayIconTest, AutoHideIsRememberedWithoutTouchingTheArea) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  EXPECT_TRUE(icon.AutoHide());
  EXPECT_EQ(Entry(icon).IconState, IconStateAutoHide);
  icon.SetAutoHide(false);
  EXPECT_EQ(Entry(icon).IconState, IconStateHidden);  // even though it is on view
  EXPECT_FALSE(icon.Hidden);
  icon.SetHidden(false);  // finds it shown: records nothing
  EXPECT_EQ(Entry(icon).IconState, IconStateHidden);
  EXPECT_TRUE(Issued().empty());
}

// SetAutoHide creates the entry when none exists, from the owner's executable path, stored
// upper-cased, and its class name. With AddNewIconToBegin set, the new entry goes to index 0,
// ahead of the existing one.
TEST_F(OwnedTrayIconTest, AutoHideOfAnUnseenExecutableCreatesItsEntry) {
  list.AddNewIconToBegin = true;
  list.AutoHideList().FindOrAdd("OTHER.EXE", "", false);
  TQvOwnedTrayIcon& icon = list.AddIcon(Record(owner, 1));
  icon.SetAutoHide(true);
  ASSERT_EQ(list.AutoHideList().Count(), 2);
  EXPECT_EQ(list.AutoHideList().Items(0).ExeName, "C:\\WINDOWS\\VOLUME.EXE");
  EXPECT_EQ(list.AutoHideList().Items(0).ClassName, "VolumeWnd");
  EXPECT_EQ(list.AutoHideList().Items(0).IconState, IconStateAutoHide);
}

// Every timer test runs with a 1000 ms inactivity interval, set on the list before the test body.
class InactiveTimerTest : public OwnedTrayIconTest {
 protected:
  void SetUp() override { list.SetInactiveInterval(1000); }
};

// The timer fires once, at exactly the interval, and hides the icon with one delete. It then turns
// itself off, so later time brings no second hide. The entry keeps its auto-hide state.
TEST_F(InactiveTimerTest, FiresOnceAndHides) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  fake.timers.Advance(999);
  EXPECT_FALSE(icon.Hidden);
  fake.timers.Advance(1);
  EXPECT_TRUE(icon.Hidden);
  EXPECT_FALSE(icon.InactiveTimer.Enabled());
  fake.timers.Advance(10'000);
  EXPECT_EQ(Issued(), Calls{nim::NIM_DELETE});
  EXPECT_EQ(Entry(icon).IconState, IconStateAutoHide);
}

// Turning auto-hide on while it is already on leaves the running count alone: 600 ms plus 400 ms
// reaches the 1000 ms interval and hides.
TEST_F(InactiveTimerTest, SwitchingOnAgainDoesNotRestartTheCount) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  fake.timers.Advance(600);
  icon.SetAutoHide(true);
  fake.timers.Advance(400);
  EXPECT_TRUE(icon.Hidden);
}

// A show restarts the count, and so does a record whose icon handle differs from LastIconHandle. A
// record with the same handle does not, even with tip and message flags set, so 600 + 400 ms after
// the second change the icon hides.
TEST_F(InactiveTimerTest, ShowAndIconChangesRearmIt) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  fake.timers.Advance(600);
  icon.ShowInTray(0);  // counts anew
  fake.timers.Advance(600);
  EXPECT_FALSE(icon.Hidden);

  TrayNotifyRecord modify = Record(owner, 1, 0x6000);
  modify.uFlags = nim::NIF_ICON;
  icon.ApplyChanges(modify);  // a new icon handle is activity
  fake.timers.Advance(600);
  EXPECT_FALSE(icon.Hidden);

  modify.uFlags = nim::NIF_ICON | nim::NIF_TIP | nim::NIF_MESSAGE;
  icon.ApplyChanges(modify);  // the same handle is not
  fake.timers.Advance(400);
  EXPECT_TRUE(icon.Hidden);
}

// Turning auto-hide off stops the timer, so elapsed time no longer hides the icon.
TEST_F(InactiveTimerTest, SwitchedOffItNeverHides) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  icon.SetAutoHide(false);
  fake.timers.Advance(5000);
  EXPECT_FALSE(icon.Hidden);
}

// An interval of 0 leaves the icon's timer off even with auto-hide on.
TEST_F(InactiveTimerTest, ZeroIntervalNeverFires) {
  list.SetInactiveInterval(0);
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  fake.timers.AdvanceDays(2);
  EXPECT_FALSE(icon.Hidden);
  EXPECT_EQ(fake.timers.ActiveTimers(), 1u);  // the list's dead-owner sweep only
}

// With no list to take the interval from, the icon waits 3000 ms.
TEST_F(OwnedTrayIconTest, AnIconWithoutAListWaitsThreeSeconds) {
  TQvOwnedTrayIcon icon(fake, nullptr, Record(owner, 1));
  icon.SetAutoHide(true);
  fake.timers.Advance(2999);
  EXPECT_FALSE(icon.Hidden);
  fake.timers.Advance(1);
  EXPECT_TRUE(icon.Hidden);
}

// An icon change on an icon the timer hid shows it again with an add. The change clears Hidden but
// keeps WasHidden, so IsHidden still reports true. Only a further change, with another handle,
// adds once more and turns IsHidden false.
TEST_F(InactiveTimerTest, AnIconChangeBringsAHiddenIconBackAndAddsOnceMore) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.SetAutoHide(true);
  fake.timers.Advance(1000);
  ASSERT_TRUE(icon.IsHidden());

  TrayNotifyRecord modify = Record(owner, 1, 0x6000);
  modify.uFlags = nim::NIF_ICON;
  icon.ApplyChanges(modify);
  EXPECT_FALSE(icon.Hidden);
  EXPECT_TRUE(icon.WasHidden);  // still counted as hidden
  EXPECT_TRUE(icon.IsHidden());

  modify.hIcon = 0x6004;
  icon.ApplyChanges(modify);
  EXPECT_FALSE(icon.IsHidden());
  EXPECT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD, nim::NIM_ADD}));
}

// ApplyChanges takes only the fields whose flags are set, so no flags change nothing. An icon flag
// copies the new handle, records it in LastIconHandle and destroys the previous copy. A zero
// handle leaves the icon with no copy at all.
TEST_F(OwnedTrayIconTest, ChangesAreTakenByTheirFlags) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  const IconHandle firstCopy = icon.Icon;
  TrayNotifyRecord modify = Record(owner, 1, 0x6000, u"new tip");
  modify.uCallbackMessage = 0x9000;

  modify.uFlags = 0;
  icon.ApplyChanges(modify);
  EXPECT_EQ(icon.Tip, "Volume");
  EXPECT_EQ(icon.CallbackMessage, kCallback);
  EXPECT_EQ(icon.Icon, firstCopy);

  modify.uFlags = nim::NIF_TIP;
  icon.ApplyChanges(modify);
  EXPECT_EQ(icon.Tip, "new tip");
  modify.uFlags = nim::NIF_MESSAGE;
  icon.ApplyChanges(modify);
  EXPECT_EQ(icon.CallbackMessage, 0x9000u);
  modify.uFlags = nim::NIF_ICON;
  icon.ApplyChanges(modify);
  EXPECT_EQ(icon.LastIconHandle, 0x6000u);
  EXPECT_NE(icon.Icon, firstCopy);
  EXPECT_EQ(fake.windows.liveIconCopies, std::vector<IconHandle>{icon.Icon});  // old one destroyed

  modify.hIcon = 0;  // the owner drops its icon
  icon.ApplyChanges(modify);
  EXPECT_EQ(icon.Icon, 0u);
  EXPECT_TRUE(fake.windows.liveIconCopies.empty());
}

// A click is posted to the owner under its callback message, with the icon id as wParam and the
// mouse message as lParam. It stamps today's date on both the icon and its entry.
TEST_F(OwnedTrayIconTest, ClickReachesTheOwnerAndIsRemembered) {
  TQvOwnedTrayIcon& icon = Capture(owner, 9);
  fake.timers.AdvanceDays(3);
  icon.Click(msg::WM_LBUTTONDBLCLK);
  const double today = fake.timers.Today();
  EXPECT_EQ(icon.LastAccessTime, today);
  EXPECT_EQ(Entry(icon).LastAccessTime, today);
  EXPECT_EQ(fake.windows.posted,
            (std::vector<fake::PostedMessage>{{owner, kCallback, 9, msg::WM_LBUTTONDBLCLK}}));
}

// With NotifyVersion 4 or above, wParam carries the message position, and lParam carries the icon
// id in its high word over the message in its low word. A left release is followed by a select
// notice, a keyboard one when the keyboard is the source, which then also follows a double click.
// A right release is followed by a context-menu message. Below 4, only the classic form is posted.
TEST_F(OwnedTrayIconTest, ClickTakesTheFormOfTheVersionTheOwnerDeclared) {
  constexpr auto kMouse = TClickSource::csMouse;
  constexpr auto kKey = TClickSource::csKeyboard;
  constexpr std::uint32_t kContext = msg::WM_CONTEXTMENU;
  struct Case {
    std::uint32_t version;
    std::uint32_t message;
    TClickSource source;
    std::vector<std::uint32_t> posted;  // the mouse message and any follow-up
  };
  const std::vector<Case> cases = {
      {4, msg::WM_LBUTTONDOWN, kMouse, {msg::WM_LBUTTONDOWN}},
      {4, msg::WM_LBUTTONUP, kMouse, {msg::WM_LBUTTONUP, nim::NIN_SELECT}},
      {4, msg::WM_LBUTTONDBLCLK, kMouse, {msg::WM_LBUTTONDBLCLK}},
      {4, msg::WM_RBUTTONDOWN, kMouse, {msg::WM_RBUTTONDOWN}},
      {4, msg::WM_RBUTTONUP, kMouse, {msg::WM_RBUTTONUP, kContext}},
      {4, msg::WM_MBUTTONUP, kMouse, {msg::WM_MBUTTONUP}},
      {4, msg::WM_LBUTTONUP, kKey, {msg::WM_LBUTTONUP, nim::NIN_KEYSELECT}},
      {4, msg::WM_LBUTTONDBLCLK, kKey, {msg::WM_LBUTTONDBLCLK, nim::NIN_KEYSELECT}},
      {4, msg::WM_RBUTTONUP, kKey, {msg::WM_RBUTTONUP, kContext}},
      {5, msg::WM_RBUTTONUP, kMouse, {msg::WM_RBUTTONUP, kContext}},
  };
  TQvOwnedTrayIcon& icon = Capture(owner, 0x9009);
  fake.windows.messagePos = {-3, 700};  // left of the main screen
  // x = -3 is 0xFFFD in the low word and y = 700 is 0x02BC in the high word.
  const WParam anchor = 0x02BCFFFD;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + ": " + std::to_string(c.message));
    icon.NotifyVersion = c.version;
    fake.windows.posted.clear();
    icon.Click(c.message, c.source);
    std::vector<fake::PostedMessage> expected;
    for (std::uint32_t m : c.posted) {
      // For id 0x9009 and WM_LBUTTONUP, lParam is 0x9009 shifted into the high word, ORed with the
      // message.
      expected.push_back({owner, kCallback, anchor, static_cast<LParam>(0x90090000u | m)});
    }
    EXPECT_EQ(fake.windows.posted, expected);
  }
  // Without a declaration, or one below 4, the classic form and nothing more.
  for (std::uint32_t version : {0u, 3u}) {
    icon.NotifyVersion = version;
    for (TClickSource source : {kMouse, kKey}) {
      fake.windows.posted.clear();
      icon.Click(msg::WM_RBUTTONUP, source);
      EXPECT_EQ(fake.windows.posted,
                (std::vector<fake::PostedMessage>{{owner, kCallback, 0x9009, msg::WM_RBUTTONUP}}))
          << version;
    }
  }
}

// The class name is asked of the window on every call and cut to 79 characters, so 100 become 79.
// It is empty once the window is gone.
TEST_F(OwnedTrayIconTest, ClassNameIsAskedAnewAndCut) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  EXPECT_EQ(icon.GetWndClassName(), "VolumeWnd");
  fake.windows.Window(owner).className = std::string(100, 'c');
  EXPECT_EQ(icon.GetWndClassName(), std::string(79, 'c'));
  fake.windows.DestroyWindow(owner);
  EXPECT_EQ(icon.GetWndClassName(), "");
}

// GetTitle uses the tip when there is one, adding the lower-case executable name in parentheses
// when ShowExeName is set. An empty tip becomes the executable name, without a suffix, when
// IfNoTitleThenExeName is set, and otherwise becomes NoTitleStr, which does take the suffix. A
// loose icon with an empty tip gives an empty title.
TEST_F(OwnedTrayIconTest, TitlesFollowTheListsOptions) {
  struct Case {
    std::string tip;
    bool ifNoTitleThenExeName;
    bool showExeName;
    std::string title;
  };
  const Case cases[] = {
      {"Volume", false, false, "Volume"},
      {"Volume", true, true, "Volume (volume.exe)"},
      {"", true, false, "volume.exe"},
      {"", true, true, "volume.exe"},  // no suffix after the name
      {"", false, false, "<no title>"},
      {"", false, true, "<no title> (volume.exe)"},
  };
  TQvOwnedTrayIcon& icon = Capture(owner);
  list.NoTitleStr = "<no title>";
  for (const Case& c : cases) {
    icon.Tip = c.tip;
    list.IfNoTitleThenExeName = c.ifNoTitleThenExeName;
    list.ShowExeName = c.showExeName;
    EXPECT_EQ(icon.GetTitle(), c.title) << c.tip << c.ifNoTitleThenExeName << c.showExeName;
  }
  TQvOwnedTrayIcon loose(fake, nullptr, Record(owner, 2, 0, u""));
  EXPECT_EQ(loose.GetTitle(), "");
}

// Seldom use is reported only with HideLongTimeNotUsed set, and only once more than
// RecentlyUsedInterval days have passed. With an interval of 4, day 4 does not count and day 5
// does. The loose icon is not reported.
TEST_F(OwnedTrayIconTest, SeldomUseStartsTheDayAfterTheInterval) {
  TQvOwnedTrayIcon& icon = Capture(owner);
  icon.LastAccessTime = fake.timers.Today();
  list.RecentlyUsedInterval = 4;
  fake.timers.AdvanceDays(4);
  EXPECT_FALSE(icon.IsLongTimeNotUsed());  // option off
  list.HideLongTimeNotUsed = true;
  EXPECT_FALSE(icon.IsLongTimeNotUsed());  // exactly the interval
  fake.timers.AdvanceDays(1);
  EXPECT_TRUE(icon.IsLongTimeNotUsed());
  TQvOwnedTrayIcon loose(fake, nullptr, Record(owner, 2));
  EXPECT_FALSE(loose.IsLongTimeNotUsed());
}

// SaveAccessTime writes only into an entry that already exists and never creates one.
TEST_F(OwnedTrayIconTest, AccessTimeIsSavedOnlyToAnExistingEntry) {
  TQvOwnedTrayIcon& icon = list.AddIcon(Record(owner, 1));
  icon.LastAccessTime = 45000;
  icon.SaveAccessTime();
  EXPECT_EQ(list.AutoHideList().Count(), 0);
  list.AutoHideList().FindOrAddForIcon(&icon, false);
  icon.SaveAccessTime();
  EXPECT_EQ(Entry(icon).LastAccessTime, 45000);
}

// Deleting an icon removes it from the list and moves the later icons down. It stops the icon's
// timer and destroys its icon copy.
TEST_F(OwnedTrayIconTest, DestroyTakesTheIconOutOfItsList) {
  Capture(owner, 1);
  TQvOwnedTrayIcon& second = Capture(owner, 2);
  second.SetAutoHide(true);
  list.DeleteIcon(0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(&list.Items(0), &second);
  list.DeleteIcon(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(fake.timers.ActiveTimers(), 1u);  // the list's own sweep only
  EXPECT_TRUE(fake.windows.liveIconCopies.empty());
}

// Lookups with a null icon find nothing. FindByIcon sets the index to -1, and FindOrAddForIcon
// returns -1 without adding an entry.
TEST(IconParamsForIconsTest, LookUpsWithoutAnIconFindNothing) {
  fake::FakePlatform fake;
  TIconParams params(fake);
  int index = 5;
  EXPECT_FALSE(params.FindByIcon(nullptr, index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(params.FindOrAddForIcon(nullptr, true), -1);
  EXPECT_EQ(params.Count(), 0);
}

}  // namespace
}  // namespace corvelle
