#include "tray/owned_tray_icon_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kCallback = 0x8001;
constexpr std::uint32_t kOwnIconID = 6454667;

TrayNotifyRecord Record(std::uint32_t message, WindowHandle wnd, std::int32_t id,
                        IconHandle icon = 0x5000, std::u16string_view tip = u"tip") {
  return fake::MakeNotifyRecord(message, wnd, id, icon, tip, kCallback);
}

// One raised event, as the main window would see it.
struct Event {
  std::string kind;  // "added", "deleted", "changed" or "after-delete"
  int index;
  const TQvOwnedTrayIcon* icon;  // the icon at index when raised; null after a delete
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << event.kind << "@" << event.index;
}

class OwnedTrayIconListTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  std::unique_ptr<TQvOwnedTrayIconListEx> owned = std::make_unique<TQvOwnedTrayIconListEx>(fake);
  TQvOwnedTrayIconListEx& list = *owned;
  std::vector<Event> events;

  WindowHandle volume = fake.AddProgramWindow("C:\\Windows\\VOLUME.EXE", "VolumeWnd");
  WindowHandle mail = fake.AddProgramWindow("C:\\Mail\\MAIL.EXE", "MailWnd");
  WindowHandle self = fake.AddProgramWindow("C:\\Corvelle\\corvelle.exe", "TfrmMain");

  void SetUp() override {
    list.ExcludeIcon.ExeName = "C:\\Program Files\\Corvelle\\CORVELLE.EXE";
    list.ExcludeIcon.IconID = kOwnIconID;
    list.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                       TQvOwnedTrayIconOper oper) {
      EXPECT_EQ(&sender, &list);
      EXPECT_GE(index, 0);
      ASSERT_LT(index, sender.Count());
      static const char* kinds[] = {"added", "deleted", "changed"};
      events.push_back({kinds[static_cast<int>(oper)], index, &sender.Items(index)});
    };
    list.OwnedTrayIconAfterDelete = [this](TQvOwnedTrayIconList& sender, int index) {
      EXPECT_GE(index, 0);
      EXPECT_LE(index, sender.Count());
      events.push_back({"after-delete", index, nullptr});
    };
  }

  // Sends the record as the hook library does: WM_COPYDATA to the list's window.
  LResult Send(const TrayNotifyRecord& record, std::size_t size = sizeof(TrayNotifyRecord)) {
    return SendTo(list.Handle(), record, size);
  }
  LResult SendTo(WindowHandle window, const TrayNotifyRecord& record,
                 std::size_t size = sizeof(TrayNotifyRecord)) {
    CopyDataBlock block{0, static_cast<std::uint32_t>(size), &record};
    return fake.windows.SendMessage(window, msg::WM_COPYDATA, 0, reinterpret_cast<LParam>(&block));
  }
  LResult Add(WindowHandle wnd, std::int32_t id) { return Send(Record(nim::NIM_ADD, wnd, id)); }

  // Reports the program's own calls back, as the hook does for every process:
  // a call answered 1 never reaches the notification area.
  void HookOn() {
    fake.shell.interceptor = [this, window = list.Handle()](std::uint32_t message,
                                                            const NotifyIconData& data) {
      TrayNotifyRecord record =
          Record(message, data.hWnd, static_cast<std::int32_t>(data.uID), data.hIcon, u"");
      record.uFlags = data.uFlags;
      return SendTo(window, record) == 1;
    };
    fake.shell.versionInterceptor = [this, window = list.Handle()](
                                        WindowHandle wnd, std::uint32_t id, std::uint32_t version) {
      return SendTo(window, Version(wnd, static_cast<std::int32_t>(id), version)) == 1;
    };
  }
  // An owner's NIM_SETVERSION as the hook reports it: the version in Header.
  static TrayNotifyRecord Version(WindowHandle wnd, std::int32_t id, std::uint32_t version) {
    TrayNotifyRecord record = Record(nim::NIM_SETVERSION, wnd, id, 0, u"");
    record.uFlags = 0;
    record.Header = version;
    return record;
  }

  void Remember(const std::string& exe, std::uint8_t state) {
    const int index = list.AutoHideList().FindOrAdd(exe, "", false);
    list.AutoHideList().Items(index).IconState = state;
  }
  std::vector<std::uint32_t> Issued() {
    fake.shell.RunWorkers();
    return fake.shell.Messages();
  }
};

using Calls = std::vector<std::uint32_t>;
using Events = std::vector<Event>;

TEST_F(OwnedTrayIconListTest, StartsWithItsDefaults) {
  TQvOwnedTrayIconList plain(fake);
  EXPECT_EQ(plain.Count(), 0);
  EXPECT_EQ(plain.AutoHideList().Count(), 0);
  EXPECT_EQ(plain.InactiveInterval(), 0);
  EXPECT_EQ(plain.RemoveDeadInterval(), 5000u);
  EXPECT_FALSE(plain.AutoSort || plain.AddNewIconToBegin || plain.ShowExeName ||
               plain.HideLongTimeNotUsed || plain.IfNoTitleThenExeName);
  EXPECT_EQ(plain.NoTitleStr, "");
  EXPECT_EQ(plain.RecentlyUsedInterval, 4.0);
  EXPECT_EQ(plain.ExcludeIcon.ExeName, "");
  EXPECT_EQ(plain.ExcludeIcon.IconID, 0u);
  EXPECT_FALSE(plain.OwnedTrayIconChanged);
  EXPECT_FALSE(plain.OwnedTrayIconAfterDelete);
  EXPECT_THROW(plain.Items(0), std::out_of_range);
  EXPECT_EQ(plain.IndexOf(nullptr), -1);
}

TEST_F(OwnedTrayIconListTest, AddCapturesAnIconOfANeverSeenExecutable) {
  EXPECT_EQ(Add(volume, 1), 0);
  ASSERT_EQ(list.Count(), 1);
  TQvOwnedTrayIcon& icon = list.Items(0);
  EXPECT_EQ(icon.Wnd, volume);
  EXPECT_EQ(icon.Tip, "tip");
  EXPECT_TRUE(icon.UseThread);
  EXPECT_FALSE(icon.IsHidden());
  ASSERT_EQ(list.AutoHideList().Count(), 1);
  const TQvIconParam& entry = list.AutoHideList().Items(0);
  EXPECT_EQ(entry.ExeName, "C:\\WINDOWS\\VOLUME.EXE");
  EXPECT_EQ(entry.ClassName, "VolumeWnd");
  EXPECT_EQ(entry.IconState, IconStateShown);
  EXPECT_EQ(icon.LastAccessTime, entry.LastAccessTime);
  EXPECT_EQ(events, (Events{{"added", 0, &icon}}));
}

TEST_F(OwnedTrayIconListTest, AddAppliesTheRememberedState) {
  struct Case {
    std::uint8_t state;
    LResult answer;
    bool autoHide;
    bool hidden;
  };
  const Case cases[] = {
      {IconStateHidden, 1, false, true},
      {IconStateAutoHide, 1, true, true},
      {IconStateShown, 0, false, false},
      {7, 0, false, false},  // above 2 acts as shown
  };
  list.SetInactiveInterval(1000);
  for (const Case& c : cases) {
    Remember("C:\\MAIL\\MAIL.EXE", c.state);
    list.AutoHideList().Items(0).LastAccessTime = 44000;
    EXPECT_EQ(Add(mail, 5), c.answer) << int{c.state};
    TQvOwnedTrayIcon& icon = list.Items(0);
    EXPECT_EQ(icon.AutoHide(), c.autoHide) << int{c.state};
    EXPECT_EQ(icon.Hidden, c.hidden) << int{c.state};
    EXPECT_EQ(icon.WasHidden, c.hidden) << int{c.state};
    EXPECT_EQ(icon.InactiveTimer.Enabled(), c.autoHide) << int{c.state};
    EXPECT_EQ(icon.LastAccessTime, 44000);
    EXPECT_EQ(list.AutoHideList().Items(0).IconState, c.state);  // unchanged
    list.Clear();
  }
  EXPECT_TRUE(Issued().empty());  // held back or passed: never issued by us
}

TEST_F(OwnedTrayIconListTest, RepeatedAddIsHeldBackAndChangesNothing) {
  Add(volume, 1);
  TrayNotifyRecord again = Record(nim::NIM_ADD, volume, 1, 0x6000, u"other");
  EXPECT_EQ(Send(again), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Tip, "tip");
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(OwnedTrayIconListTest, OwnIconIsNeverCaptured) {
  EXPECT_EQ(Add(self, static_cast<std::int32_t>(kOwnIconID)), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Add(self, 1), 0);  // another icon of the same executable is
  EXPECT_EQ(Add(volume, static_cast<std::int32_t>(kOwnIconID)), 0);  // and the ID elsewhere
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(OwnedTrayIconListTest, CallsNamingThisProgramsOwnWindowsAreIgnored) {
  Add(volume, 1);
  events.clear();
  const WindowHandle control = fake.windows.AddWindow(fake.windows.ownProcessId, "Button");
  TQvtrayIcon ownIcon(fake, "own", 0, self, 5);
  for (WindowHandle own : {list.Handle(), control, ownIcon.Handle()}) {
    for (std::uint32_t message : {nim::NIM_ADD, nim::NIM_MODIFY, nim::NIM_DELETE}) {
      EXPECT_EQ(Send(Record(message, own, 1)), 0) << own << " " << message;
    }
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(list.AutoHideList().Count(), 1) << "nothing remembered for our own windows";
}

TEST_F(OwnedTrayIconListTest, NegativeIdIsLetThroughUncaptured) {
  EXPECT_EQ(Add(volume, -1), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(OwnedTrayIconListTest, ModifyAppliesChangesAndAnswersByHiddenState) {
  EXPECT_EQ(Send(Record(nim::NIM_MODIFY, volume, 1)), 0);  // unknown pair
  EXPECT_TRUE(events.empty());

  Add(volume, 1);
  Remember("C:\\MAIL\\MAIL.EXE", IconStateHidden);
  Add(mail, 2);
  events.clear();
  EXPECT_EQ(Send(Record(nim::NIM_MODIFY, volume, 1, 0x6000, u"new")), 0);
  EXPECT_EQ(list.Items(0).Tip, "new");
  EXPECT_EQ(Send(Record(nim::NIM_MODIFY, mail, 2)), 1);
  EXPECT_EQ(events, (Events{{"changed", 0, &list.Items(0)}, {"changed", 1, &list.Items(1)}}));
}

TEST_F(OwnedTrayIconListTest, OwnersDeleteRemovesTheIconWithBothEvents) {
  Add(volume, 1);
  Add(mail, 2);
  const TQvOwnedTrayIcon* deleted = &list.Items(1);
  events.clear();
  EXPECT_EQ(Send(Record(nim::NIM_DELETE, mail, 2)), 0);
  EXPECT_EQ(events, (Events{{"deleted", 1, deleted}, {"after-delete", 1, nullptr}}));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Wnd, volume);
  EXPECT_EQ(fake.windows.liveIconCopies.size(), 1u);
  EXPECT_EQ(Send(Record(nim::NIM_DELETE, mail, 2)), 0);  // unknown now
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(OwnedTrayIconListTest, UnknownMessagesChangeNothing) {
  Add(volume, 1);
  for (std::uint32_t message : {3u, 5u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Send(Record(message, volume, 1)), 0);
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(OwnedTrayIconListTest, ADeclaredVersionIsRememberedPerIconAndOutlivesTheOwnersReAdds) {
  Add(volume, 1);
  Add(volume, 2);
  EXPECT_EQ(Send(Version(volume, 1, 4)), 0);  // shown: the area must learn it too
  EXPECT_EQ(list.Items(0).NotifyVersion, 4u);
  EXPECT_EQ(list.Items(1).NotifyVersion, 0u);

  EXPECT_EQ(Add(volume, 1), 1);
  EXPECT_EQ(Send(Record(nim::NIM_MODIFY, volume, 1, 0x6000)), 0);
  EXPECT_EQ(list.Items(0).NotifyVersion, 4u);
  // A version for an icon the list does not hold captures nothing.
  EXPECT_EQ(Send(Version(mail, 1, 4)), 0);
  EXPECT_EQ(list.Count(), 2);
  // Declared back to the classic form.
  EXPECT_EQ(Send(Version(volume, 1, 0)), 0);
  EXPECT_EQ(list.Items(0).NotifyVersion, 0u);
  EXPECT_TRUE(Issued().empty());
}

TEST_F(OwnedTrayIconListTest, AVersionDeclaredForAHiddenIconIsKeptAndDeclaredAgainWhenShown) {
  Remember("C:\\MAIL\\MAIL.EXE", IconStateHidden);
  HookOn();  // our own calls come back through the list
  EXPECT_EQ(Add(mail, 1), 1);
  // The area does not know the icon: let through, the owner's call would
  // fail and the owner fall back to the classic form.
  EXPECT_EQ(Send(Version(mail, 1, 4)), 1);
  TQvOwnedTrayIcon& icon = list.Items(0);
  EXPECT_EQ(icon.NotifyVersion, 4u);
  EXPECT_TRUE(Issued().empty());

  icon.SetHidden(false);
  ASSERT_EQ(Issued(), (Calls{nim::NIM_ADD, nim::NIM_SETVERSION}));
  const fake::NotifyCall& declared = fake.shell.calls[1];
  EXPECT_EQ(declared.data.hWnd, mail);
  EXPECT_EQ(declared.data.uID, 1u);
  EXPECT_EQ(declared.version, 4u);
  EXPECT_TRUE(declared.byWorker);
  EXPECT_EQ(icon.NotifyVersion, 4u) << "its own declaration came back unharmed";
  EXPECT_EQ(Send(Version(mail, 1, 4)), 0) << "shown, the owner's own reaches the area";

  // Hidden again (by the inactivity timer too), the icon is unknown there.
  icon.SetHidden(true);
  EXPECT_EQ(Send(Version(mail, 1, 4)), 1);
  Issued();
  fake.shell.calls.clear();
  // Every way back: the restore, and the program's end with direct calls.
  icon.SetHidden(false);
  EXPECT_EQ(Issued(), (Calls{nim::NIM_ADD, nim::NIM_SETVERSION}));
  list.RestoreIcons();
  EXPECT_EQ(Issued(),
            (Calls{nim::NIM_ADD, nim::NIM_SETVERSION, nim::NIM_ADD, nim::NIM_SETVERSION}));
  icon.SetHidden(true);
  Issued();
  fake.shell.calls.clear();
  icon.UseThread = false;
  owned.reset();
  EXPECT_EQ(fake.shell.Messages(), (Calls{nim::NIM_ADD, nim::NIM_SETVERSION}));
}

TEST_F(OwnedTrayIconListTest, NoVersionIsDeclaredAfterAFailedAddOrWithoutADeclaration) {
  Add(volume, 1);
  Add(mail, 1);
  Send(Version(volume, 1, 4));
  list.Items(0).SetHidden(true);
  list.Items(1).SetHidden(true);
  Issued();
  fake.shell.calls.clear();
  fake.shell.notifyResult = false;
  list.Items(0).SetHidden(false);
  fake.shell.RunWorkers();
  fake.shell.notifyResult = true;
  list.Items(1).SetHidden(false);
  EXPECT_EQ(Issued(), (Calls{nim::NIM_ADD, nim::NIM_ADD}));
}

TEST_F(OwnedTrayIconListTest, ProgramsOwnCallsComeBackThroughTheHandshake) {
  HookOn();
  Add(volume, 1);
  TQvOwnedTrayIcon& icon = list.Items(0);
  events.clear();

  // Our hide comes back as a delete: it passes, and the icon stays.
  icon.SetHidden(true);
  EXPECT_EQ(Issued(), Calls{nim::NIM_DELETE});
  EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(events, (Events{{"changed", 0, &icon}}));

  // Our show comes back as an add: it passes.
  icon.SetHidden(false);
  EXPECT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD}));
  EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
  EXPECT_EQ(events.size(), 1u);  // no event for a returning add

  // The owner's own add of the known pair is held back.
  EXPECT_EQ(Add(volume, 1), 1);
}

TEST_F(OwnedTrayIconListTest, ReportArrivesOnlyAfterTheIssuingCodeHasSetThePendingOp) {
  // The worker's call is reported later, as another WM_COPYDATA.
  HookOn();
  list.SetInactiveInterval(1000);
  Add(volume, 1);
  TQvOwnedTrayIcon& icon = list.Items(0);
  icon.SetAutoHide(true);
  fake.timers.Advance(1000);
  EXPECT_EQ(icon.PendingOp, TPendingOp::poDelete);
  EXPECT_EQ(Issued(), Calls{nim::NIM_DELETE});
  EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);

  // An icon change brings it back while the modify is being handled.
  EXPECT_EQ(Send(Record(nim::NIM_MODIFY, volume, 1, 0x6000)), 1);  // still counted hidden
  EXPECT_EQ(icon.PendingOp, TPendingOp::poAdd);
  EXPECT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD}));
  EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
}

TEST_F(OwnedTrayIconListTest, AddedEventCarriesThePlaceAfterSorting) {
  list.AutoSort = true;
  Remember("C:\\MAIL\\MAIL.EXE", IconStateShown);
  Remember("C:\\WINDOWS\\VOLUME.EXE", IconStateShown);
  Add(volume, 1);
  Add(mail, 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Wnd, mail);
  EXPECT_EQ(events, (Events{{"added", 0, &list.Items(1)}, {"added", 0, &list.Items(0)}}));
}

TEST_F(OwnedTrayIconListTest, NewExecutableGoesFirstWhenAskedTo) {
  list.AutoSort = true;
  list.AddNewIconToBegin = true;
  Add(volume, 1);
  Add(mail, 1);
  EXPECT_EQ(list.Items(0).Wnd, mail);
  EXPECT_EQ(events.back(), (Event{"added", 0, &list.Items(0)}));
}

TEST_F(OwnedTrayIconListTest, SortFollowsTheRememberedOrderWithUnknownIconsFirst) {
  Add(volume, 1);
  Add(mail, 1);
  Add(volume, 2);
  WindowHandle stranger = fake.AddProgramWindow("C:\\X.EXE");
  Add(stranger, 1);
  list.AutoHideList().Move(1, 0);                          // MAIL before VOLUME
  list.AutoHideList().Move(2, 0);                          // X.EXE first...
  list.AutoHideList().Items(0).ExeName = "FORGOTTEN.EXE";  // ...then forgotten
  list.SortIcons();
  std::vector<std::pair<WindowHandle, std::uint32_t>> order;
  for (int i = 0; i < list.Count(); ++i) {
    order.emplace_back(list.Items(i).Wnd, list.Items(i).IconID);
  }
  EXPECT_EQ(order, (std::vector<std::pair<WindowHandle, std::uint32_t>>{
                       {stranger, 1}, {mail, 1}, {volume, 1}, {volume, 2}}));
}

TEST_F(OwnedTrayIconListTest, MoveIconMovesAllIconsOfTheExecutable) {
  WindowHandle volume2 = fake.AddProgramWindow("C:\\Windows\\VOLUME.EXE");
  WindowHandle clock = fake.AddProgramWindow("C:\\CLOCK.EXE");
  Add(volume, 1);
  Add(volume2, 1);
  Add(mail, 1);
  Add(clock, 1);
  list.MoveIcon(3, 0);  // clock before volume
  std::vector<WindowHandle> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back(list.Items(i).Wnd);
  EXPECT_EQ(order, (std::vector<WindowHandle>{clock, volume, volume2, mail}));
  TIconParams& params = list.AutoHideList();
  ASSERT_EQ(params.Count(), 3);
  EXPECT_EQ(params.Items(0).ExeName, "C:\\CLOCK.EXE");
  EXPECT_EQ(params.Items(0).Order, 0);
  EXPECT_EQ(params.Items(2).Order, 2);

  list.MoveIcon(1, 3);  // volume after mail
  order.clear();
  for (int i = 0; i < list.Count(); ++i) order.push_back(list.Items(i).Wnd);
  EXPECT_EQ(order, (std::vector<WindowHandle>{clock, mail, volume, volume2}));
}

TEST_F(OwnedTrayIconListTest, MoveIconIgnoresBadOrEqualIndicesAndUnknownExecutables) {
  Add(mail, 1);
  Add(volume, 1);
  const int cases[][2] = {{0, 0}, {-1, 1}, {0, 2}, {2, 0}, {1, -5}};
  for (const auto& c : cases) {
    list.MoveIcon(c[0], c[1]);
    EXPECT_EQ(list.Items(0).Wnd, mail) << c[0] << "->" << c[1];
  }
  list.AutoHideList().Items(1).ExeName = "OTHER.EXE";  // volume's entry gone
  list.MoveIcon(1, 0);
  EXPECT_EQ(list.Items(0).Wnd, mail);
  EXPECT_EQ(list.AutoHideList().Items(0).Order, 100000000);  // not renumbered
}

TEST_F(OwnedTrayIconListTest, DeadOwnersAreSweptOnTheTimer) {
  Add(volume, 1);
  Add(mail, 1);
  Add(mail, 2);
  Add(volume, 3);
  events.clear();
  fake.windows.DestroyWindow(mail);
  fake.timers.Advance(4999);
  EXPECT_EQ(list.Count(), 4);
  fake.timers.Advance(1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).IconID, 1u);
  EXPECT_EQ(list.Items(1).IconID, 3u);
  // From the end down, each with the place it had; no opDeleted.
  EXPECT_EQ(events, (Events{{"after-delete", 2, nullptr}, {"after-delete", 1, nullptr}}));
  ASSERT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_DELETE}));
  EXPECT_EQ(fake.shell.calls[0].data.hWnd, mail);
  EXPECT_EQ(fake.shell.calls[0].data.uID, 2u);
  EXPECT_EQ(fake.windows.liveIconCopies.size(), 2u);
  // Nothing is remembered for an owner that can no longer be named: an empty
  // name remembered as hidden would hold back every icon of a later one.
  int index = -1;
  EXPECT_FALSE(list.AutoHideList().FindByExeName("", index));

  list.SetRemoveDeadInterval(100);
  fake.windows.DestroyWindow(volume);
  fake.timers.Advance(100);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(OwnedTrayIconListTest, CapturedIconsShareOneMessageWindow) {
  const std::size_t before = fake.windows.WindowCount();
  for (std::int32_t id = 1; id <= 200; ++id) Add(volume, id);
  ASSERT_EQ(list.Count(), 200);
  EXPECT_EQ(fake.windows.WindowCount(), before);
  EXPECT_EQ(list.Items(0).Handle(), list.Items(199).Handle());
  EXPECT_TRUE(fake.windows.IsWindow(list.Items(0).Handle()));
  list.Clear();
  EXPECT_EQ(fake.windows.WindowCount(), before) << "the window stays for the next icon";

  // An icon of its own, outside any list, still makes its own window.
  TQvOwnedTrayIcon alone(fake, nullptr, Record(nim::NIM_ADD, mail, 1));
  EXPECT_EQ(fake.windows.WindowCount(), before + 1);
}

TEST_F(OwnedTrayIconListTest, TheSweepQueuesItsCallsOnAFewWorkersInOrder) {
  constexpr std::int32_t kIcons = MaxIconsPerProcess;  // as many as one program may have
  for (std::int32_t id = 1; id <= kIcons; ++id) Add(mail, id);
  Add(volume, 1);
  fake.windows.DestroyWindow(mail);
  fake.timers.Advance(5000);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_LE(fake.shell.PendingWorkers(), NotifyCallQueue::kMaxWorkers);
  const Calls issued = Issued();
  ASSERT_EQ(issued.size(), static_cast<std::size_t>(kIcons));
  for (std::size_t i = 0; i < issued.size(); ++i) {
    ASSERT_EQ(issued[i], nim::NIM_DELETE);
    ASSERT_EQ(fake.shell.calls[i].data.uID, kIcons - i) << "from the end down, as swept";
  }

  // Drained, the queue starts a worker again for the next sweep.
  fake.windows.DestroyWindow(volume);
  fake.timers.Advance(5000);
  EXPECT_EQ(fake.shell.PendingWorkers(), 1u);
  EXPECT_EQ(Issued().size(), static_cast<std::size_t>(kIcons) + 1);
}

TEST(NotifyCallQueue, AWorkerThatNeverRanGivesItsPlaceBack) {
  // A shell that cannot start threads drops the work unrun.
  class NoThreads final : public IShell {
   public:
    bool NotifyIcon(std::uint32_t, const NotifyIconData&) override { return true; }
    bool SetNotifyVersion(WindowHandle, std::uint32_t, std::uint32_t) override { return true; }
    void StartWorker(std::function<void()>) override { ++started; }
    bool ShellExecute(WindowHandle, std::string_view, std::string_view, std::string_view,
                      std::string_view, int) override {
      return true;
    }
    int started = 0;
  } shell;
  NotifyCallQueue queue(shell);
  for (int i = 0; i < 5; ++i) queue.Push(nim::NIM_DELETE, NotifyIconData{});
  EXPECT_EQ(queue.Running(), 0u);
  EXPECT_EQ(shell.started, 5);
}

TEST_F(OwnedTrayIconListTest, ShowAllIconsPutsEveryHiddenIconBack) {
  Remember("C:\\MAIL\\MAIL.EXE", IconStateHidden);
  Add(volume, 1);
  Add(mail, 1);
  list.ShowAllIcons();
  ASSERT_EQ(Issued(), Calls{nim::NIM_ADD});
  EXPECT_EQ(fake.shell.calls[0].data.hWnd, mail);
  EXPECT_FALSE(list.Items(1).Hidden);
  EXPECT_EQ(list.AutoHideList().Items(0).IconState, IconStateShown);
}

TEST_F(OwnedTrayIconListTest, RestoreReAddsShownIconsWithGrowingDelays) {
  Remember("C:\\MAIL\\MAIL.EXE", IconStateHidden);
  WindowHandle clock = fake.AddProgramWindow("C:\\CLOCK.EXE");
  WindowHandle dead = fake.AddProgramWindow("C:\\DEAD.EXE");
  Add(dead, 1);
  Add(volume, 1);
  Add(mail, 1);
  Add(clock, 1);
  fake.windows.DestroyWindow(dead);
  list.RestoreIcons();
  EXPECT_EQ(list.Count(), 3);  // the dead one was swept first
  EXPECT_TRUE(fake.timers.sleeps.empty()) << "the delays are the workers'";
  ASSERT_EQ(Issued(), (Calls{nim::NIM_DELETE, nim::NIM_ADD, nim::NIM_ADD}));
  // Counted from the restore, so the second add comes 6 ms after the first.
  EXPECT_EQ(fake.timers.sleeps, (std::vector<std::uint32_t>{300, 6}));
  EXPECT_EQ(fake.shell.calls[1].data.hWnd, volume);
  EXPECT_EQ(fake.shell.calls[2].data.hWnd, clock);
}

TEST_F(OwnedTrayIconListTest, RestoreWithTheHookOffLeavesAPendingAddForTheOwner) {
  Add(volume, 1);
  Add(mail, 1);
  // The restore command: hook off, direct calls, then workers again.
  for (int i = 0; i < list.Count(); ++i) list.Items(i).UseThread = false;
  list.RestoreIcons();
  for (int i = 0; i < list.Count(); ++i) list.Items(i).UseThread = true;
  EXPECT_TRUE(fake.timers.sleeps.empty());
  EXPECT_EQ(fake.shell.calls.size(), 2u);
  EXPECT_EQ(list.Items(0).PendingOp, TPendingOp::poAdd);

  EXPECT_EQ(Add(volume, 1), 0);  // the owner re-adds after a restart: let through
  EXPECT_EQ(list.Items(0).PendingOp, TPendingOp::poNone);
  EXPECT_EQ(Add(volume, 1), 1);
}

TEST_F(OwnedTrayIconListTest, SaveAccessTimesCopiesEachIconsDayToItsEntry) {
  Add(volume, 1);
  Add(mail, 1);
  list.Items(0).LastAccessTime = 45001;
  list.Items(1).LastAccessTime = 45002;
  list.AutoHideList().Items(1).ExeName = "GONE.EXE";
  list.SaveAccessTimes();
  EXPECT_EQ(list.AutoHideList().Items(0).LastAccessTime, 45001);
  EXPECT_NE(list.AutoHideList().Items(1).LastAccessTime, 45002);
}

TEST_F(OwnedTrayIconListTest, InactiveIntervalReachesEveryIconAndRestartsItsCount) {
  list.SetInactiveInterval(1000);
  Remember("C:\\MAIL\\MAIL.EXE", IconStateAutoHide);
  Add(mail, 1);
  Add(mail, 2);
  TQvOwnedTrayIcon& icon = list.Items(0);
  icon.ShowInTray(0);  // on view, counting
  fake.timers.Advance(800);
  list.SetInactiveInterval(1000);  // the same: nothing
  fake.timers.Advance(200);
  EXPECT_TRUE(icon.Hidden);
  list.Items(1).ShowInTray(0);
  fake.timers.Advance(800);
  list.SetInactiveInterval(500);
  EXPECT_EQ(icon.InactiveTimer.Interval(), 500u);
  fake.timers.Advance(499);
  EXPECT_FALSE(list.Items(1).Hidden);
  fake.timers.Advance(1);
  EXPECT_TRUE(list.Items(1).Hidden);

  list.SetInactiveInterval(-5);  // garbage never fires
  EXPECT_EQ(list.InactiveInterval(), -5);
  list.Items(1).ShowInTray(0);
  fake.timers.AdvanceDays(1);
  EXPECT_FALSE(list.Items(1).Hidden);
}

TEST_F(OwnedTrayIconListTest, CopyDataBlocksOfAnySizeAreRead) {
  TrayNotifyRecord record = Record(nim::NIM_ADD, volume, 1, 0x5000, u"tip");
  EXPECT_EQ(Send(record, 28), 0);  // cut after the callback message
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Tip, "");
  EXPECT_EQ(list.Items(0).Icon, 0u);  // hIcon read as zero

  struct Oversized {
    TrayNotifyRecord record;
    char tail[64];
  } big{Record(nim::NIM_ADD, mail, 1, 0x5000, u"long"), {}};
  std::memset(big.tail, 'x', sizeof big.tail);
  CopyDataBlock block{7, sizeof big, &big};
  EXPECT_EQ(fake.windows.SendMessage(list.Handle(), msg::WM_COPYDATA, 0,
                                     reinterpret_cast<LParam>(&block)),
            0);
  EXPECT_EQ(list.Items(1).Tip, "long");
  EXPECT_EQ(Send(Record(nim::NIM_ADD, mail, 1), 0), 0);  // zeros: an add of window 0
}

TEST_F(OwnedTrayIconListTest, NullBlocksAndOtherMessagesAnswerZero) {
  EXPECT_EQ(fake.windows.SendMessage(list.Handle(), msg::WM_COPYDATA, 0, 0), 0);
  CopyDataBlock empty{0, 160, nullptr};
  EXPECT_EQ(fake.windows.SendMessage(list.Handle(), msg::WM_COPYDATA, 0,
                                     reinterpret_cast<LParam>(&empty)),
            0);
  EXPECT_EQ(fake.windows.SendMessage(list.Handle(), msg::WM_USER, 1, 2), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(OwnedTrayIconListTest, ErrorsWhileHandlingAnswerZero) {
  Remember("C:\\MAIL\\MAIL.EXE", IconStateHidden);
  list.OwnedTrayIconChanged = [](TQvOwnedTrayIconList&, int, TQvOwnedTrayIconOper) {
    throw std::runtime_error("handler failed");
  };
  EXPECT_EQ(Add(mail, 1), 0);  // would have been 1
  EXPECT_EQ(Add(mail, 1), 1);  // the icon was captured before the failure
}

TEST_F(OwnedTrayIconListTest, HandlersMayDeleteIconsWhileEventsAreRaised) {
  Add(volume, 1);
  Add(mail, 1);
  Add(mail, 2);
  // The grid or the menu drops whatever the event names.
  list.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                     TQvOwnedTrayIconOper oper) {
    ASSERT_LT(index, sender.Count());
    events.push_back({oper == TQvOwnedTrayIconOper::opDeleted ? "deleted" : "changed", index,
                      &sender.Items(index)});
    sender.DeleteIcon(index);
  };
  events.clear();
  EXPECT_EQ(Send(Record(nim::NIM_MODIFY, mail, 1)), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Send(Record(nim::NIM_DELETE, mail, 2)), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(events.size(), 2u);  // no after-delete for an icon a handler took

  list.Items(0).HideInTray();
  HookOn();
  fake.shell.RunWorkers();  // our hide comes back; its handler drops the icon
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(OwnedTrayIconListTest, DirectCallsMayComeBackAtOnceAndDestroyTheIcon) {
  // With workers off and the hook on, a call in the owner's name is reported
  // while it is being made; its handler drops the icon mid-sweep or mid-hide.
  HookOn();
  list.SetInactiveInterval(1000);
  Add(volume, 1);
  Add(mail, 1);
  Add(mail, 2);
  for (int i = 0; i < list.Count(); ++i) list.Items(i).UseThread = false;
  list.OwnedTrayIconChanged = [](TQvOwnedTrayIconList& sender, int index, TQvOwnedTrayIconOper) {
    sender.DeleteIcon(index);
    if (sender.Count() > 1) sender.DeleteIcon(0);
  };
  list.Items(2).SetAutoHide(true);
  fake.timers.Advance(1000);  // the timer's hide comes back and takes two icons
  EXPECT_EQ(list.Count(), 1);

  fake.windows.DestroyWindow(mail);
  list.RemoveDeadIcons();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(fake.windows.liveIconCopies.empty());
}

TEST_F(OwnedTrayIconListTest, DestroyPutsHiddenIconsBackAfterTheWindowIsGone) {
  Remember("C:\\MAIL\\MAIL.EXE", IconStateHidden);
  Add(volume, 1);
  Add(mail, 1);
  const WindowHandle window = list.Handle();
  list.Items(1).UseThread = false;  // program end: direct calls
  HookOn();                         // no report can reach a destroyed window
  events.clear();
  owned.reset();
  EXPECT_FALSE(fake.windows.IsWindow(window));
  ASSERT_EQ(fake.shell.calls.size(), 1u);
  EXPECT_EQ(fake.shell.calls[0].message, nim::NIM_ADD);
  EXPECT_EQ(fake.shell.calls[0].data.hWnd, mail);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fake.windows.liveIconCopies.empty());
  EXPECT_EQ(fake.timers.ActiveTimers(), 0u);
}

// Anyone can send the list's window reports. A report names a window and an
// ID; what it may cost and leave behind is bounded by what it names.

TEST_F(OwnedTrayIconListTest, AnAddNamingNoWindowCapturesNothing) {
  constexpr WindowHandle kNoWindow = 0x7F0001;
  for (std::uint32_t message : {nim::NIM_ADD, nim::NIM_MODIFY, nim::NIM_DELETE}) {
    EXPECT_EQ(Send(Record(message, kNoWindow, 1)), 0) << message;
  }
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.AutoHideList().Count(), 0) << "no nameless executable remembered";
  EXPECT_TRUE(events.empty());
  fake.timers.Advance(DefaultRemoveDeadInterval);
  EXPECT_TRUE(Issued().empty()) << "no delete in the name of a window that never was";
}

TEST_F(OwnedTrayIconListTest, ARowGoesWhenItsWindowHandleComesToNameAnotherProcess) {
  Add(volume, 1);
  Add(mail, 1);
  // The window handle, reused: it names a window of another program now.
  fake.windows.Window(volume).processId = fake.windows.GetWindowThreadProcessId(mail);
  events.clear();
  fake.timers.Advance(DefaultRemoveDeadInterval);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Wnd, mail);
  EXPECT_EQ(events, (Events{{"after-delete", 0, nullptr}}));
  EXPECT_EQ(fake.windows.liveIconCopies.size(), 1u) << "the row's icon copy is given back";
}

TEST_F(OwnedTrayIconListTest, OneProcessHasABoundedNumberOfRows) {
  const WindowHandle mailTip =
      fake.windows.AddWindow(fake.windows.GetWindowThreadProcessId(mail), "MailTip", "", mail);
  for (std::int32_t id = 1; id < MaxIconsPerProcess; ++id) ASSERT_EQ(Add(mail, id), 0);
  const int walks = fake.system.processListWalks;
  EXPECT_EQ(Add(mailTip, 1), 0);  // the last one the process may have
  EXPECT_EQ(Add(mail, MaxIconsPerProcess), 0);
  EXPECT_EQ(Add(mailTip, 2), 0);
  EXPECT_EQ(list.Count(), MaxIconsPerProcess) << "the adds beyond pass uncaptured";
  EXPECT_EQ(Add(mail, 5), 1) << "a captured icon's repeated add is still held back";
  EXPECT_EQ(Add(volume, 1), 0);
  EXPECT_EQ(list.Count(), MaxIconsPerProcess + 1) << "other programs are captured as before";
  EXPECT_LE(fake.system.processListWalks - walks, 1) << "one process named once";
}

TEST_F(OwnedTrayIconListTest, ACaptureGoesWhereASortOfTheWholeListWouldPutIt) {
  list.AutoSort = true;
  std::vector<WindowHandle> owners = {volume, mail};
  for (const char* exe : {"C:\\A.EXE", "C:\\B.EXE", "C:\\C.EXE"}) {
    owners.push_back(fake.AddProgramWindow(exe));
  }
  Remember("C:\\B.EXE", IconStateShown);
  Remember("C:\\WINDOWS\\VOLUME.EXE", IconStateShown);
  const auto order = [this] {
    std::vector<std::pair<WindowHandle, std::uint32_t>> pairs;
    for (int i = 0; i < list.Count(); ++i)
      pairs.emplace_back(list.Items(i).Wnd, list.Items(i).IconID);
    return pairs;
  };
  const int picks[] = {2, 0, 3, 1, 4, 2, 2, 0, 4, 3, 1, 1, 4, 0, 3, 2};
  std::int32_t id = 0;
  for (bool toBegin : {false, true}) {
    list.AddNewIconToBegin = toBegin;
    for (int pick : picks) {
      Add(owners[static_cast<std::size_t>(pick)], ++id);
      const auto inserted = order();
      list.SortIcons();
      ASSERT_EQ(order(), inserted) << "after add " << id;
    }
  }
}

TEST_F(OwnedTrayIconListTest, OnlyIconsTheAreaHoldsAreDeletedInTheOwnersName) {
  // The delete calls that reach the shell in the owner's name, from capture
  // to the owner's end and the sweep after it.
  struct Case {
    const char* what;
    std::uint8_t state;
    bool hideByUser;
    bool inactive;  // the inactivity timer runs out before the owner ends
    Calls calls;
  };
  const Case cases[] = {
      {"shown", IconStateShown, false, false, {nim::NIM_DELETE}},
      {"held back", IconStateHidden, false, false, {}},
      {"held back, hidden while inactive", IconStateAutoHide, false, true, {}},
      {"hidden by the user", IconStateShown, true, false, {nim::NIM_DELETE}},
  };
  HookOn();
  list.SetInactiveInterval(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowHandle owner = fake.AddProgramWindow("C:\\Mail\\MAIL.EXE", "MailWnd");
    Remember("C:\\MAIL\\MAIL.EXE", c.state);
    Add(owner, 1);
    if (c.hideByUser) list.Items(0).SetHidden(true);
    if (c.inactive) fake.timers.Advance(1000);
    Issued();
    fake.windows.DestroyWindow(owner);
    fake.timers.Advance(DefaultRemoveDeadInterval);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Issued(), c.calls);
    fake.shell.calls.clear();
  }
}

TEST_F(OwnedTrayIconListTest, AnOwnersDeleteOfAnIconTheAreaDoesNotHoldIsAnsweredKept) {
  struct Case {
    const char* what;
    std::uint8_t state;
    bool hideByUser;
    bool showByUser;
    LResult answer;
  };
  const Case cases[] = {
      {"shown", IconStateShown, false, false, 0},
      {"held back from the start", IconStateHidden, false, false, 1},
      {"hide if inactive, held back", IconStateAutoHide, false, false, 1},
      {"hidden by the user", IconStateShown, true, false, 1},
      {"held back, then shown by the user", IconStateHidden, false, true, 0},
  };
  HookOn();  // the program's own calls come back, as the hook reports them
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Remember("C:\\MAIL\\MAIL.EXE", c.state);
    Add(mail, 1);
    if (c.hideByUser) list.Items(0).SetHidden(true);
    if (c.showByUser) list.Items(0).SetHidden(false);
    Issued();
    const TQvOwnedTrayIcon* icon = &list.Items(0);
    events.clear();
    EXPECT_EQ(Send(Record(nim::NIM_DELETE, mail, 1)), c.answer);
    EXPECT_EQ(list.Count(), 0) << "the row goes either way";
    EXPECT_EQ(events, (Events{{"deleted", 0, icon}, {"after-delete", 0, nullptr}}));
    fake.shell.calls.clear();
  }
}

// "TaskbarCreated" as posted: to whom, in order.
std::vector<WindowHandle> ToldWindows(fake::FakeWindows& windows) {
  const std::uint32_t taskbarCreated = windows.RegisterWindowMessage("TaskbarCreated");
  std::vector<WindowHandle> told;
  for (const fake::PostedMessage& post : windows.posted) {
    if (post.message == taskbarCreated && post.wParam == 0 && post.lParam == 0) {
      told.push_back(post.window);
    }
  }
  return told;
}

TEST_F(OwnedTrayIconListTest, TheBroadcastTellsTheWindowsOfOtherProgramsOnceTheLoopIsIdle) {
  // A window of this program (the main window) takes "TaskbarCreated" for a
  // restart of the shell: it is never told. Neither are the list's own.
  const WindowHandle mainWindow = fake.windows.AddWindow(fake.windows.ownProcessId, "CorvelleForm");
  const WindowHandle mailTip =
      fake.windows.AddWindow(fake.windows.GetWindowThreadProcessId(mail), "MailTip", "", mail);

  list.QueueTaskbarBroadcast();
  EXPECT_TRUE(ToldWindows(fake.windows).empty()) << "not from inside the caller";
  fake.timers.Advance(10);
  EXPECT_EQ(ToldWindows(fake.windows), (std::vector<WindowHandle>{volume, mail, self, mailTip}));
  fake.timers.Advance(60000);
  EXPECT_EQ(ToldWindows(fake.windows).size(), 4u) << "once per request";
  for (const fake::PostedMessage& post : fake.windows.posted) {
    EXPECT_NE(post.window, mainWindow);
    EXPECT_NE(post.window, list.Handle());
  }
  EXPECT_EQ(list.BroadcastTaskbarCreated(), 4);
}

TEST_F(OwnedTrayIconListTest, AHeldBackAnswerToTheBroadcastTakesTheIconOutOfTheArea) {
  // An icon from before the hook is in the notification area although its
  // add is held back; only answers of programs that were told, within the
  // answer period, are taken out. Ordinary adds keep their rules.
  struct Case {
    const char* what;
    std::uint8_t state;
    std::uint64_t after;  // ms between the broadcast and the add
    bool startedLater;    // the program was not running at the broadcast
    LResult answer;
    bool takenOut;
  };
  const Case cases[] = {
      {"hidden", IconStateHidden, 0, false, 1, true},
      {"hidden while inactive, late in the period", IconStateAutoHide, 9999, false, 1, true},
      {"shown", IconStateShown, 0, false, 0, false},
      {"hidden, after the period", IconStateHidden, 10000, false, 1, false},
      {"hidden, started after the broadcast", IconStateHidden, 0, true, 1, false},
  };
  HookOn();  // the hide in the owner's name comes back, as the hook reports it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Remember("C:\\MAIL\\MAIL.EXE", c.state);
    ASSERT_GT(list.BroadcastTaskbarCreated(), 0);
    const WindowHandle owner =
        c.startedLater ? fake.AddProgramWindow("C:\\Mail\\MAIL.EXE", "MailWnd") : mail;
    fake.timers.Advance(c.after);
    events.clear();
    EXPECT_EQ(Add(owner, 5), c.answer);
    const Calls calls = Issued();
    ASSERT_EQ(list.Count(), 1);
    const TQvOwnedTrayIcon& icon = list.Items(0);
    EXPECT_EQ(icon.Hidden, c.state != IconStateShown);
    EXPECT_EQ(list.AutoHideList().Items(0).IconState, c.state);
    EXPECT_EQ(icon.PendingOp, TPendingOp::poNone);
    if (c.takenOut) {
      ASSERT_EQ(calls, Calls{nim::NIM_DELETE});
      EXPECT_EQ(fake.shell.calls[0].data.hWnd, owner);
      EXPECT_EQ(fake.shell.calls[0].data.uID, 5u);
      EXPECT_EQ(events, (Events{{"added", 0, &icon}, {"changed", 0, &icon}}));
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(events, (Events{{"added", 0, &icon}}));
    }
    // The owner's repeated add in the period is held back and issues nothing.
    if (c.after == 0) {
      EXPECT_EQ(Add(owner, 5), 1);
      EXPECT_EQ(Issued(), calls);
    }
    list.Clear();
    fake.shell.calls.clear();
  }
}

}  // namespace
}  // namespace corvelle
