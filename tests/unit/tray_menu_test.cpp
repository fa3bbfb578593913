/*
 * Tests for TrayMenu, which lists captured tray icons as items at the top of the popup menu
 * ppmnTray, passes input on such an item to the program that owns its icon, draws those items, and
 * opens the menu from Corvelle's own icon or a hot key. The fixture gives the menu a fake peer
 * that records popups and can run code while the menu is open. It also fills TrayMenu's hooks with
 * lambdas that log into calls, so tests can check which hooks each list change fires. Capture adds
 * an icon to the list as if a program had sent an add record for it. NotificationCorner is tested
 * on its own, as a function of a bar rectangle and a monitor's areas.
 */
#include "app/tray_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/forms.h"
#include "tests/unit/fakes/fake_menu_system.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"
#include "tray/owned_tray_icon.h"

namespace corvelle {
namespace {

// Callback message given to every captured icon; tests pick out posts to owners by it.
constexpr std::uint32_t kCallback = 0x8001;

// Logs each drawing call as text with its coordinates and colour code, so a test can compare the
// exact layout.
class RecordingCanvas final : public IMenuCanvas {
 public:
  std::vector<std::string> calls;
  void DrawIcon(IconHandle, int x, int y, int size) override {
    calls.push_back("icon " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(size));
  }
  void FillRect(const TRect& r, int color) override {
    calls.push_back("fill " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                    std::to_string(r.right) + "," + std::to_string(r.bottom) + " c" +
                    std::to_string(color));
  }
  // A fixed height keeps the text position in the drawing test predictable.
  int TextHeight(std::string_view) override { return 13; }
  void TextOut(int x, int y, std::string_view text, int color) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::string(text) + " c" + std::to_string(color));
  }
};

class TrayMenuTest : public ::testing::Test {
 protected:
  // The peer's raw pointer is taken before ownership moves to the menu, so tests can still read
  // and steer it; the fixed items go in as separator, Show/Hide, Exit.
  TrayMenuTest() {
    auto peer = std::make_unique<fake::OpenMenuPeer>(ppmnTray);
    peer_ = peer.get();
    ppmnTray.SetPeer(std::move(peer));
    ppmnTray.OwnerDraw = true;
    for (TMenuItem* item : {&n1, &show, &exit}) ppmnTray.Items().Add(*item);
    n1.SetCaption("-");
    show.SetCaption("Show/Hide");
    exit.SetCaption("E&xit");
    tray.TrayIconList = &list;
    // Read at each popup, so a test can flip revert between popups.
    tray.RevertIconsMenu = [this] { return revert; };
    tray.UpdateRowCount = [this] { calls.push_back("rows"); };
    tray.RedrawRow = [this](int index) { calls.push_back("redraw " + std::to_string(index)); };
    tray.UpdateIconActions = [this] { calls.push_back("actions"); };
    tray.SetShowTrayMenuHotKeyEnabled = [this](bool on) {
      calls.push_back(on ? "hotkey on" : "hotkey off");
    };
  }

  // Each capture gets its own fake program window named after the tip, icon handle 0x5000 and the
  // test callback; the tip is widened one char at a time.
  TQvOwnedTrayIcon& Capture(const std::string& tip, int id) {
    const WindowHandle owner = fake.AddProgramWindow(tip + ".EXE");
    std::u16string wide(tip.begin(), tip.end());
    return list.AddIcon(fake::MakeNotifyRecord(nim::NIM_ADD, owner, id, 0x5000, wide, kCallback));
  }
  // The captions from the top of the menu.
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < ppmnTray.Items().Count(); ++i) {
      captions.push_back(ppmnTray.Items().Items(i).Caption());
    }
    return captions;
  }

  // Declaration order matters: app and unit use fake and menus, ppmnTray must exist before its
  // items, and list and mainWindow before tray.
  fake::FakePlatform fake;
  TApplication app{fake};
  fake::FakeMenuSystem menus;
  TQvMenusUnit unit{app, menus};
  TPopupMenu& ppmnTray = app.Create<TPopupMenu>("ppmnTray");
  TMenuItem& n1 = ppmnTray.Create<TMenuItem>("N1");
  TMenuItem& show = ppmnTray.Create<TMenuItem>("itmShowMainWindow");
  TMenuItem& exit = ppmnTray.Create<TMenuItem>("itmExit");
  fake::OpenMenuPeer* peer_ = nullptr;
  TQvOwnedTrayIconList list{fake};
  WindowHandle mainWindow = fake.windows.AddWindow(fake.windows.ownProcessId, "TfrmMain");
  TrayMenu tray{fake, menus, unit.PopupList(), ppmnTray, mainWindow};
  TQvtrayIcon ownIcon{fake, "Corvelle", 0x4000, mainWindow, 6454667};
  bool revert = false;
  std::vector<std::string> calls;
};

TEST_F(TrayMenuTest, TheMenuListsHiddenAndHideIfInactiveIconsInTheChosenOrder) {
  // With no captured icons, only the three fixed items are shown.
  ppmnTray.Popup(0, 0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"-", "Show/Hide", "E&xit"}));

  Capture("Alpha", 1).SetHidden(true);
  Capture("Beta", 2);  // shown
  Capture("Gamma", 3).SetAutoHide(true);
  TQvOwnedTrayIcon& seldom = Capture("Delta", 4);
  seldom.SetHidden(true);
  list.HideLongTimeNotUsed = true;
  // Only Delta's last use is left five days back; the first three are touched today.
  fake.timers.AdvanceDays(5);
  for (int i = 0; i < 3; ++i) list.Items(i).LastAccessTime = fake.timers.Today();

  // Only hidden and auto-hide icons get items; shown Beta does not, and with HideLongTimeNotUsed
  // set, hidden Delta is left out as well.
  ppmnTray.Popup(0, 0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Alpha", "Gamma", "-", "Show/Hide", "E&xit"}));
  revert = true;
  // With revert set, the icon items come in reverse list order.
  ppmnTray.Popup(0, 0);  // rebuilt, not added to
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Gamma", "Alpha", "-", "Show/Hide", "E&xit"}));
  // FindTrayMenuItem maps a list icon to its item: with the order reversed, Gamma (list item 2) is
  // the first item, and an icon with no item gives nullptr.
  EXPECT_EQ(tray.FindTrayMenuItem(&list.Items(2)), &ppmnTray.Items().Items(0));
  EXPECT_EQ(tray.FindTrayMenuItem(&seldom), nullptr);
}

TEST_F(TrayMenuTest, ListChangesPatchTheMenuBetweenPopups) {
  TQvOwnedTrayIcon& alpha = Capture("Alpha", 1);
  alpha.SetHidden(true);
  // The popup here builds Alpha's item; what follows patches the menu without another popup.
  revert = true;  // an added icon still goes to the end of the icon items
  ppmnTray.Popup(0, 0);

  TQvOwnedTrayIcon& beta = Capture("Beta", 2);
  beta.SetHidden(true);
  tray.TrayIconListChanged(list, 1, TQvOwnedTrayIconOper::opAdded);
  Capture("Shown", 3);
  // Shown is added to the list but gets no menu item.
  tray.TrayIconListChanged(list, 2, TQvOwnedTrayIconOper::opAdded);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Alpha", "Beta", "-", "Show/Hide", "E&xit"}));

  // With the menu open, a change is passed to the peer by the item's command instead of rebuilding
  // the menu.
  peer_->open = true;
  tray.TrayIconListChanged(list, 1, TQvOwnedTrayIconOper::opChanged);
  EXPECT_EQ(peer_->changed, std::vector<std::uint16_t>{tray.FindTrayMenuItem(&beta)->Command()});

  tray.TrayIconListChanged(list, 0, TQvOwnedTrayIconOper::opDeleted);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Beta", "-", "Show/Hide", "E&xit"}));
  // A stale index is no reason to fail.
  tray.TrayIconListChanged(list, 9, TQvOwnedTrayIconOper::opDeleted);
  // Every change ends with UpdateIconActions; each add also updates the row count, whether or not
  // it got an item, the change redraws its row index 1, and both deletes, the stale one too, only
  // update the actions.
  EXPECT_EQ(calls, (std::vector<std::string>{"rows", "actions", "rows", "actions", "redraw 1",
                                             "actions", "actions", "actions"}));
}

TEST_F(TrayMenuTest, MouseMessagesOfAnItemReachItsIconWhileTheIconIsInTheList) {
  TQvOwnedTrayIcon& alpha = Capture("Alpha", 7);
  alpha.SetHidden(true);
  ppmnTray.Popup(0, 0);
  TMenuItem& item = ppmnTray.Items().Items(0);
  fake.windows.posted.clear();
  // Only the icon item's message is posted, to the owner window with the callback, ID 7 and the
  // mouse message; Show/Hide has no icon and the null item is ignored.
  tray.TrayMenuItemMouse(unit.PopupList(), &item, msg::WM_LBUTTONUP);
  tray.TrayMenuItemMouse(unit.PopupList(), &show, msg::WM_LBUTTONUP);
  tray.TrayMenuItemMouse(unit.PopupList(), nullptr, msg::WM_LBUTTONUP);
  EXPECT_EQ(fake.windows.posted,
            (std::vector<fake::PostedMessage>{{alpha.Wnd, kCallback, 7, msg::WM_LBUTTONUP}}));

  // Gone from the list (the menu is rebuilt only at the next popup).
  list.DeleteIcon(0);
  fake.windows.posted.clear();
  // The item is still in the menu but its icon is no longer in the list, so nothing is posted and,
  // below, nothing is drawn.
  tray.TrayMenuItemMouse(unit.PopupList(), &item, msg::WM_LBUTTONUP);
  EXPECT_TRUE(fake.windows.posted.empty());
  RecordingCanvas canvas;
  tray.DrawTrayMenuItem(item, {.rect = {0, 0, 120, 19}, .canvas = &canvas});
  EXPECT_TRUE(canvas.calls.empty());
}

// After the menu loop starts and the item is selected, Enter on it posts a run of messages to an
// owner of notify version 4, ending in a keyboard select; the run differs with Shift held. A later
// mouse up ends in the plain select, so the keyboard state does not linger.
TEST_F(TrayMenuTest, EnterOnAnItemReachesAVersion4OwnerAsAKeyboardSelection) {
  TQvOwnedTrayIcon& alpha = Capture("Alpha", 7);
  alpha.NotifyVersion = 4;
  alpha.SetHidden(true);
  ppmnTray.Popup(0, 0);
  TMenuItem& item = ppmnTray.Items().Items(0);
  const WindowHandle popupWindow = unit.PopupList().Window();
  fake.windows.SendMessage(popupWindow, msg::WM_ENTERMENULOOP, 0, 0);
  // The selection carries the item's command and the peer's menu handle, sent before any key is
  // fed.
  fake.windows.SendMessage(popupWindow, msg::WM_MENUSELECT, item.Command(),
                           static_cast<LParam>(peer_->handle));
  // Keeps the lParam of each post with the test callback and clears the record, so each check sees
  // only the posts since the last one.
  const auto posted = [this] {
    std::vector<std::uint32_t> messages;
    for (const auto& post : fake.windows.posted) {
      if (post.message == kCallback) messages.push_back(static_cast<std::uint32_t>(post.lParam));
    }
    fake.windows.posted.clear();
    return messages;
  };
  using Messages = std::vector<std::uint32_t>;
  fake.windows.posted.clear();
  menus.keysDown = {vk::VK_SHIFT};
  menus.Feed({.message = msg::WM_KEYDOWN, .wParam = vk::VK_RETURN});
  EXPECT_EQ(posted(), (Messages{0x70201, 0x70202, 0x70000 | nim::NIN_KEYSELECT}));
  menus.keysDown = {};
  menus.Feed({.message = msg::WM_KEYDOWN, .wParam = vk::VK_RETURN});
  EXPECT_EQ(posted(), (Messages{0x70203, 0x70000 | nim::NIN_KEYSELECT}));
  // The mouse, afterwards, is the mouse again.
  tray.TrayMenuItemMouse(unit.PopupList(), &item, msg::WM_LBUTTONUP);
  EXPECT_EQ(posted(), (Messages{0x70202, 0x70000 | nim::NIN_SELECT}));
}

TEST_F(TrayMenuTest, AnIconItemIsDrawnAsIconAndTitleInTheMenusColours) {
  Capture("Alpha", 1).SetHidden(true);
  ppmnTray.Popup(0, 0);
  TMenuItem& item = ppmnTray.Items().Items(0);
  for (const bool selected : {false, true}) {
    RecordingCanvas canvas;
    // Row from (2,40) to (120,59), 19 high: the icon goes at (2,41) with size 17, the fill runs
    // from x 21 to the right edge, one pixel in from top and bottom, and the text of height 13
    // sits at (24,43). Only the fill and text colours change with selection.
    tray.DrawTrayMenuItem(item,
                          {.rect = {2, 40, 120, 59}, .selected = selected, .canvas = &canvas});
    const std::string fill = selected ? " c13" : " c4";
    const std::string text = selected ? " c14" : " c7";
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"icon 2,41 17", "fill 21,41-120,58" + fill,
                                                      "text 24,43 Alpha" + text}));
  }
}

TEST_F(TrayMenuTest, TheOwnIconOpensOneMenuAtTheCursorAndWMNullFollows) {
  // whileOpen runs while the peer's menu is open, so a test can act during the popup.
  int opened = 0;
  peer_->whileOpen = [&] {
    ++opened;
    EXPECT_TRUE(tray.MenuShowing);
    // The user right-clicks the own icon again while the menu is up.
    tray.TrayIconMouseUp(ownIcon, TMouseButton::mbRight);
  };
  // A left button up on the own icon opens nothing.
  tray.TrayIconMouseUp(ownIcon, TMouseButton::mbLeft);
  EXPECT_EQ(opened, 0);
  tray.TrayIconMouseUp(ownIcon, TMouseButton::mbRight);
  // The right click inside whileOpen opened no second menu: MenuShowing is set only while the menu
  // is open.
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(tray.MenuShowing);
  EXPECT_EQ(peer_->popups, std::vector<TPoint>{menus.cursor});
  // The main window is brought to the foreground before the popup, and WM_NULL is posted to it
  // after the menu closes.
  EXPECT_EQ(menus.foregrounds, std::vector<WindowHandle>{mainWindow});
  EXPECT_EQ(fake.windows.posted,
            (std::vector<fake::PostedMessage>{{mainWindow, msg::WM_NULL, 0, 0}}));

  // A failing menu still clears the guard and posts WM_NULL.
  peer_->whileOpen = [] { throw std::runtime_error("no menu"); };
  EXPECT_THROW(tray.TrayIconMouseUp(ownIcon, TMouseButton::mbRight), std::runtime_error);
  EXPECT_FALSE(tray.MenuShowing);
  // The second WM_NULL was posted even though the popup threw.
  EXPECT_EQ(fake.windows.posted.size(), 2u);
}

TEST_F(TrayMenuTest, TheOwnIconHasNoTipWhileItsMenuIsOpen) {
  ownIcon.ShowIcon();
  // Collects the tip of every modify sent so far.
  auto tips = [&] {
    std::vector<std::string> result;
    for (const fake::NotifyCall& call : fake.shell.calls) {
      if (call.message == nim::NIM_MODIFY) result.push_back(call.data.Tip());
    }
    return result;
  };
  peer_->whileOpen = [&] {
    EXPECT_EQ(tips(), std::vector<std::string>{""}) << "closed as the menu opens";
    tray.TrayIconMouseUp(ownIcon, TMouseButton::mbRight);  // a second click changes nothing
    EXPECT_EQ(tips(), std::vector<std::string>{""});
  };
  // The tip is sent empty as the menu opens and restored from Tip once it closes.
  tray.TrayIconMouseUp(ownIcon, TMouseButton::mbRight);
  EXPECT_EQ(tips(), (std::vector<std::string>{"", "Corvelle"}));
  EXPECT_EQ(ownIcon.Tip, "Corvelle");

  // A tip changed meanwhile is the one that comes back, also after a menu
  // that failed.
  peer_->whileOpen = [&] {
    ownIcon.SetTip("Corvelle - 2 icons hidden");
    throw std::runtime_error("no menu");
  };
  EXPECT_THROW(tray.TrayIconMouseUp(ownIcon, TMouseButton::mbRight), std::runtime_error);
  // Second run: empty on opening, the SetTip made while open is still sent empty, and the new tip
  // comes back after the throw.
  EXPECT_EQ(tips(),
            (std::vector<std::string>{"", "Corvelle", "", "", "Corvelle - 2 icons hidden"}));
  // TipShown is true again once the menu has closed, even after the throw.
  EXPECT_TRUE(ownIcon.TipShown());
}

TEST_F(TrayMenuTest, TheHotKeyOpensTheMenuAtTheNotificationArea) {
  // No taskbar: at the cursor.
  tray.ShowTrayMenuAtTray();
  EXPECT_EQ(peer_->popups, std::vector<TPoint>{menus.cursor});
  // A taskbar without a notification area: at the corner where it would be
  // (the work area leaves the bottom 28 pixels to a hidden bar).
  fake.windows.monitors = {{{0, 0, 1024, 768}, {0, 0, 1024, 740}}};
  // The class name Shell_TrayWnd is what marks this window as the taskbar; with no notification
  // child, the corner comes from the work area, which ends at 740 of 768, so (1024, 740).
  const WindowHandle taskbar = fake.windows.AddWindow(77, "Shell_TrayWnd");
  tray.ShowTrayMenuAtTray();
  EXPECT_EQ(peer_->popups.back(), (TPoint{1024, 740}));
  EXPECT_EQ(menus.foregrounds.back(), mainWindow);
  // A bar on the second monitor: that monitor's corner.
  fake.windows.monitors.push_back({{1024, 0, 2048, 768}, {1024, 0, 2048, 738}});
  // The bar's rectangle lies on the second monitor, so that monitor's work area is used, and it
  // ends at 738.
  menus.rects[taskbar] = {1024, 738, 2048, 768};
  tray.ShowTrayMenuAtTray();
  EXPECT_EQ(peer_->popups.back(), (TPoint{2048, 738}));
  menus.rects.erase(taskbar);
  // The system cannot say where the work area is: at the cursor.
  fake.windows.monitors.clear();
  tray.ShowTrayMenuAtTray();
  EXPECT_EQ(peer_->popups.back(), menus.cursor);
  // Four popups so far, one per call above.
  EXPECT_EQ(peer_->popups.size(), 4u);
  const WindowHandle notify = fake.windows.AddWindow(77, "TrayNotifyWnd");
  menus.children[{taskbar, "TrayNotifyWnd"}] = notify;
  // Now the taskbar has a notification child, so the popup goes to its top-left (900, 740).
  menus.rects[notify] = {900, 740, 1020, 768};
  fake.windows.posted.clear();

  // Through the timer, with the hot key off while the menu is open.
  peer_->whileOpen = [&] { calls.push_back("open"); };
  // Advancing the fake clock by 500 fires the timer once; it disables itself and turns the hot key
  // off while the menu is open.
  tray.tmrPopupTrayMenu().SetEnabled(true);
  fake.timers.Advance(500);
  EXPECT_FALSE(tray.tmrPopupTrayMenu().Enabled());
  EXPECT_EQ(calls, (std::vector<std::string>{"hotkey off", "open", "hotkey on"}));
  EXPECT_EQ(peer_->popups.back(), (TPoint{900, 740}));
  EXPECT_EQ(fake.windows.posted,
            (std::vector<fake::PostedMessage>{{mainWindow, msg::WM_NULL, 0, 0}}));
}

// The bar's position picks the side of the screen, and the corner is the work area's edge on that
// side, at its right end for a horizontal bar and its bottom end for a vertical one. An
// auto-hidden top bar leaves the whole screen as work area, so the corner is (1000, 0). With an
// empty or missing bar, the side the work area leaves free decides, and with nothing free the
// corner is the bottom right of the screen.
TEST(NotificationCornerTest, TheCornerBesideTheBarWhereItsNotificationAreaWouldBe) {
  const ScreenRect screen{0, 0, 1000, 800};
  struct Case {
    const char* name;
    std::optional<TRect> bar;
    ScreenRect work;
    TPoint corner;
  };
  const Case cases[] = {
      {"bar at the bottom", TRect{0, 770, 1000, 800}, {0, 0, 1000, 770}, {1000, 770}},
      {"bar at the top", TRect{0, 0, 1000, 30}, {0, 30, 1000, 800}, {1000, 30}},
      {"bar on the left", TRect{0, 0, 60, 800}, {60, 0, 1000, 800}, {60, 800}},
      {"bar on the right", TRect{940, 0, 1000, 800}, {0, 0, 940, 800}, {940, 800}},
      // A bar that hides itself takes no room: its rectangle says the edge.
      {"auto-hidden bar at the top", TRect{0, -28, 1000, 2}, screen, {1000, 0}},
      // A bar of no size (Wine's): the work area tells the edge.
      {"empty bar, room at the top", TRect{0, 0, 0, 0}, {0, 30, 1000, 800}, {1000, 30}},
      {"no bar, room on the left", std::nullopt, {60, 0, 1000, 800}, {60, 800}},
      {"no bar, room on the right", std::nullopt, {0, 0, 940, 800}, {940, 800}},
      {"no bar, the whole screen", std::nullopt, screen, {1000, 800}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NotificationCorner(c.bar, {screen, c.work}), c.corner) << c.name;
  }
}

}  // namespace
}  // namespace corvelle
