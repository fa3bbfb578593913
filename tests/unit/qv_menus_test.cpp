/*
 * Tests the tray popup menu's mouse and keyboard handling while the system's menu loop runs.
 * Entering the loop sets a hook, fed here by a fake menu system. The hook passes mouse messages
 * over an icon's item to the popup list's OnMenuItemMouse handler. It withholds a lone click's
 * release, then after a wait puts a marked press back that chooses the item. A second press within
 * the wait becomes a double click. WM_MENUSELECT sent to the popup list's window tracks the
 * current item. Leaving the loop removes the hook and stops the wait. Further tests cover Return,
 * freed items, handler errors, the unit's install, and the accessibility model served for the open
 * menu.
 */
#include "ui/qv_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/forms.h"
#include "tests/unit/fakes/fake_menu_system.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

// Default lParam of fed mouse messages, distinct from the value 1 that marks a press put back when
// the click wait ends.
constexpr LParam kSomewhere = 0x00080010;

// One call of OnMenuItemMouse: the item the pointer was on and the mouse message passed.
struct Delivery {
  TMenuItem* item;
  std::uint32_t msg;
  bool operator==(const Delivery&) const = default;
};

class QvMenusTest : public ::testing::Test {
 protected:
  // Gives the menu an open peer and puts the icon and exit items in it. Each handler call goes
  // into deliveries and each click of the icon item into iconClicks, which the tests then read.
  QvMenusTest() {
    auto peer = std::make_unique<fake::OpenMenuPeer>(menu);
    peer_ = peer.get();
    peer_->open = true;
    menu.SetPeer(std::move(peer));
    menu.Items().Add(iconItem);
    menu.Items().Add(exitItem);
    exitItem.SetCaption("E&xit");
    iconItem.OnClick = [this](TComponent&) { ++iconClicks; };
    list().OnMenuItemMouse = [this](TQvPopupList&, TMenuItem* item, std::uint32_t msg) {
      deliveries.push_back({item, msg});
    };
  }

  TQvPopupList& list() { return unit.PopupList(); }
  TTimer& clickTimer() { return *QvMenus().ClickTimer; }
  LResult Send(std::uint32_t message, WParam wParam = 0, LParam lParam = 0) {
    return fake.windows.SendMessage(list().Window(), message, wParam, lParam);
  }
  void Select(const TMenuItem& item) {
    // The item's command goes in wParam and the open menu's handle in lParam, the form
    // WM_MENUSELECT takes for a plain item.
    Send(msg::WM_MENUSELECT, item.Command(), static_cast<LParam>(peer_->handle));
  }
  LResult Mouse(std::uint32_t message, LParam lParam = kSomewhere) {
    // Feeds the hook a message on the system's menu window; a return of 1 means the message is
    // kept from the menu.
    return menus.Feed({.hwnd = kMenuWindow, .message = message, .lParam = lParam});
  }
  // Feeds Return with no window; the keys held at that moment come from menus.keysDown.
  LResult Enter() { return menus.Feed({.message = msg::WM_KEYDOWN, .wParam = vk::VK_RETURN}); }
  // Opens the loop with the pointer on `item`.
  void OpenOn(const TMenuItem& item) {
    Send(msg::WM_ENTERMENULOOP);
    Select(item);
  }

  fake::FakePlatform fake;
  TApplication app{fake};
  fake::FakeMenuSystem menus;
  TQvMenusUnit unit{app, menus};
  TPopupMenu& menu = app.Create<TPopupMenu>("ppmnTray");
  TQvMenuItem& iconItem = menu.Create<TQvMenuItem>("itmIcon");
  TMenuItem& exitItem = menu.Create<TMenuItem>("itmExit");
  // The system's menu window, in the menu's own process.
  WindowHandle kMenuWindow = fake.windows.AddWindow(fake.windows.ownProcessId, "#32768");
  fake::OpenMenuPeer* peer_ = nullptr;
  std::vector<Delivery> deliveries;
  int iconClicks = 0;
};

// A second enter does not set a second hook. Leaving the loop removes the hook and stops a click
// wait that was running.
TEST_F(QvMenusTest, TheHookLivesFromEnteringTheMenuLoopToLeavingIt) {
  EXPECT_EQ(menus.hook, 0u);
  Send(msg::WM_ENTERMENULOOP);
  Send(msg::WM_ENTERMENULOOP);
  EXPECT_EQ(menus.hooksSet, 1);
  EXPECT_EQ(QvMenus().MenuHook, menus.hook);
  Select(iconItem);
  Mouse(msg::WM_LBUTTONUP);
  EXPECT_TRUE(clickTimer().Enabled());
  Send(msg::WM_EXITMENULOOP);
  EXPECT_EQ(menus.hook, 0u);
  EXPECT_EQ(QvMenus().MenuHook, 0u);
  EXPECT_FALSE(clickTimer().Enabled());
}

// A plain item is found by its command. A submenu entry, flagged MF_POPUP in the high word of
// wParam, is found by its position, 0 here, through the system's submenu handle. The closing form
// (0xFFFF flags, no menu) and an unknown command both clear the current item.
TEST_F(QvMenusTest, MenuSelectNamesTheItemByCommandOrBySubmenuAndNothingWhenTheMenuCloses) {
  TMenuItem& sub = menu.Create<TMenuItem>("itmSub");
  TMenuItem& child = menu.Create<TMenuItem>("itmChild");
  menu.Items().Insert(0, sub);
  sub.Add(child);
  peer_->subHandles[&sub] = 0x601;
  menus.subMenus[{peer_->handle, 0}] = 0x601;

  Select(exitItem);
  EXPECT_EQ(QvMenus().CurrentMenuItem, &exitItem);
  Send(msg::WM_MENUSELECT, 0 | (mnu::MF_POPUP << 16), static_cast<LParam>(peer_->handle));
  EXPECT_EQ(QvMenus().CurrentMenuItem, &sub);
  Send(msg::WM_MENUSELECT, 0xFFFF0000u | 0xFFFF, 0);
  EXPECT_EQ(QvMenus().CurrentMenuItem, nullptr);
  Send(msg::WM_MENUSELECT, 0xEEEE, static_cast<LParam>(peer_->handle));
  EXPECT_EQ(QvMenus().CurrentMenuItem, nullptr);
}

// A press and a release over an icon's item both reach the owner. The release is kept from the
// menu so it does not choose the item yet, and the item and message wait pending on a 500 ms
// timer. When the wait ends, the press is posted back with lParam 1. The hook withholds that
// press, clicks the item itself and delivers nothing to the handler.
TEST_F(QvMenusTest, ASingleClickReachesTheIconAtOnceAndTheMenuStaysOpen) {
  OpenOn(iconItem);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN), 0);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONUP), 1);  // withheld from the menu
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{&iconItem, msg::WM_LBUTTONDOWN},
                                               {&iconItem, msg::WM_LBUTTONUP}}));
  EXPECT_EQ(QvMenus().PendingMenuItem, &iconItem);
  EXPECT_EQ(QvMenus().PendingMessage.hwnd, kMenuWindow);
  EXPECT_EQ(clickTimer().Interval(), 500u);

  // No second click: the press is put back, marked, and chooses the item.
  fake.timers.Advance(499);
  EXPECT_TRUE(fake.windows.posted.empty());
  fake.timers.Advance(1);
  EXPECT_FALSE(clickTimer().Enabled());
  EXPECT_EQ(fake.windows.posted,
            (std::vector<fake::PostedMessage>{{kMenuWindow, msg::WM_LBUTTONDOWN, 0, 1}}));
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN, 1), 1);  // kept from the menu, which stays open
  EXPECT_EQ(iconClicks, 1);
  EXPECT_EQ(deliveries.size(), 2u);  // the marked press reaches no icon
}

// Within the wait, a second press of the same button goes to the owner as that button's double
// click. The timer stops and the item is not clicked. The loop is left after each case, so the
// next case starts with no wait running.
TEST_F(QvMenusTest, ASecondPressOfTheSameButtonIsThatButtonsDoubleClick) {
  struct Case {
    std::uint32_t down, up, dblclk;
  };
  for (const Case c : {Case{msg::WM_LBUTTONDOWN, msg::WM_LBUTTONUP, msg::WM_LBUTTONDBLCLK},
                       Case{msg::WM_RBUTTONDOWN, msg::WM_RBUTTONUP, msg::WM_RBUTTONDBLCLK}}) {
    SCOPED_TRACE(c.down);
    deliveries.clear();
    OpenOn(iconItem);
    Mouse(c.down);
    Mouse(c.up);
    fake.timers.Advance(300);
    EXPECT_EQ(Mouse(c.down), 0);
    EXPECT_EQ(deliveries, (std::vector<Delivery>{
                              {&iconItem, c.down}, {&iconItem, c.up}, {&iconItem, c.dblclk}}));
    EXPECT_FALSE(clickTimer().Enabled());
    Send(msg::WM_EXITMENULOOP);
  }
  EXPECT_EQ(iconClicks, 0);
}

// Only the first release over the item is withheld. The other button, a later release, a system
// double click, the middle button and the wheel reach the handler and pass on to the menu. A move
// is not delivered, nor is a message fed as not the menu's. The wait keeps running.
TEST_F(QvMenusTest, WhatIsNotTheSameClickPassesOnAsItIs) {
  OpenOn(iconItem);
  Mouse(msg::WM_LBUTTONDOWN);
  Mouse(msg::WM_LBUTTONUP);
  // The other button, while the wait runs.
  EXPECT_EQ(Mouse(msg::WM_RBUTTONDOWN), 0);
  // A release while the wait runs is not withheld again.
  EXPECT_EQ(Mouse(msg::WM_RBUTTONUP), 0);
  // Double clicks the system made, the middle button and the wheel; never a move.
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDBLCLK), 0);
  Mouse(msg::WM_MBUTTONDOWN);
  Mouse(msg::WM_MOUSEWHEEL);
  Mouse(msg::WM_MOUSEMOVE);
  EXPECT_EQ(menus.Feed({.message = msg::WM_LBUTTONDOWN}, 0 /* not the menu's */), 0);
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{&iconItem, msg::WM_LBUTTONDOWN},
                                               {&iconItem, msg::WM_LBUTTONUP},
                                               {&iconItem, msg::WM_RBUTTONDOWN},
                                               {&iconItem, msg::WM_RBUTTONUP},
                                               {&iconItem, msg::WM_LBUTTONDBLCLK},
                                               {&iconItem, msg::WM_MBUTTONDOWN},
                                               {&iconItem, msg::WM_MOUSEWHEEL}}));
  EXPECT_TRUE(clickTimer().Enabled());
}

// Return is let through in every case and starts no wait. Alt, or Shift with Ctrl, sends nothing
// to the handler.
TEST_F(QvMenusTest, EnterSendsADoubleClickCtrlEnterARightClickShiftEnterALeftClick) {
  struct Case {
    std::set<std::uint16_t> keys;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {{}, {msg::WM_LBUTTONDBLCLK}},
      {{vk::VK_CONTROL}, {msg::WM_RBUTTONDOWN, msg::WM_RBUTTONUP}},
      {{vk::VK_SHIFT}, {msg::WM_LBUTTONDOWN, msg::WM_LBUTTONUP}},
      {{vk::VK_MENU}, {}},
      {{vk::VK_SHIFT, vk::VK_CONTROL}, {}},
      {{vk::VK_SHIFT, vk::VK_MENU}, {}},
  };
  OpenOn(iconItem);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    deliveries.clear();
    menus.keysDown = c.keys;
    EXPECT_EQ(Enter(), 0);  // the menu then chooses the item and closes
    std::vector<Delivery> expected;
    for (std::uint32_t m : c.expected) expected.push_back({&iconItem, m});
    EXPECT_EQ(deliveries, expected);
  }
  EXPECT_FALSE(clickTimer().Enabled());
}

// Clicks over a plain item, or over an icon's item the menu does not show highlighted, pass on
// untouched and start no wait. A marked press is withheld wherever the pointer is and reaches no
// handler.
TEST_F(QvMenusTest, FixedItemsAndItemsThePointerHasLeftBehaveAsInAnyMenu) {
  OpenOn(exitItem);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN), 0);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONUP), 0);
  Select(iconItem);
  menus.menuStates[{peer_->handle, iconItem.Command()}] = 0;  // not highlighted
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN), 0);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONUP), 0);
  // A marked press that finds the pointer elsewhere is still no press of the menu's.
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN, 1), 1);
  Select(exitItem);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN, 1), 1);
  EXPECT_TRUE(deliveries.empty());
  EXPECT_FALSE(clickTimer().Enabled());
  EXPECT_EQ(QvMenus().PendingMenuItem, nullptr);
}

// Freeing the pending item clears both the current and the pending item. When the wait ends, the
// marked press is withheld and clicks nothing.
TEST_F(QvMenusTest, AnItemDestroyedWhileTheClickWaitRunsIsNeverTouched) {
  auto& doomed = menu.Create<TQvMenuItem>("itmDoomed");
  menu.Items().Insert(0, doomed);
  doomed.OnClick = [this](TComponent&) { ++iconClicks; };
  OpenOn(doomed);
  Mouse(msg::WM_LBUTTONDOWN);
  Mouse(msg::WM_LBUTTONUP);
  ASSERT_EQ(QvMenus().PendingMenuItem, &doomed);
  doomed.Free();
  EXPECT_EQ(QvMenus().CurrentMenuItem, nullptr);
  EXPECT_EQ(QvMenus().PendingMenuItem, nullptr);

  // Its command may now name a new item; the marked press must not click it.
  auto& newcomer = menu.Create<TQvMenuItem>("itmNew");
  newcomer.OnClick = [this](TComponent&) { ++iconClicks; };
  menu.Items().Add(newcomer);
  fake.timers.Advance(500);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONDOWN, 1), 1);
  EXPECT_EQ(iconClicks, 0);
  EXPECT_EQ(deliveries.size(), 2u);
}

// An exception from the handler goes to the application's OnException instead of leaving the hook,
// and the release is withheld all the same.
TEST_F(QvMenusTest, AHandlerErrorReachesTheApplicationAndTheReleaseIsStillWithheld) {
  std::vector<std::string> errors;
  app.OnException = [&](std::exception_ptr error) { errors.push_back(ExceptionText(error)); };
  list().OnMenuItemMouse = [](TQvPopupList&, TMenuItem*, std::uint32_t) {
    throw std::runtime_error("owner gone");
  };
  OpenOn(iconItem);
  EXPECT_EQ(Mouse(msg::WM_LBUTTONUP), 1);
  EXPECT_EQ(errors, std::vector<std::string>{"owner gone"});
}

// Building the unit installs its popup list in the application, taking over menus created before
// it, and makes the click timer, switched off. Destroying the unit destroys the timer.
TEST(QvMenusUnitTest, TheUnitTakesOverTheMenusOfThePopupListItReplaces) {
  fake::FakePlatform fake;
  TApplication app{fake};
  fake::FakeMenuSystem menus;
  TPopupMenu& early = app.Create<TPopupMenu>("ppmnEarly");
  {
    TQvMenusUnit unit(app, menus);
    EXPECT_EQ(&app.PopupList(), &unit.PopupList());
    EXPECT_EQ(unit.PopupList().Menus(), std::vector<TPopupMenu*>{&early});
    ASSERT_TRUE(QvMenus().ClickTimer);
    EXPECT_FALSE(QvMenus().ClickTimer->Enabled());
  }
  EXPECT_FALSE(QvMenus().ClickTimer);
}

// What a screen reader reads of the open menu, from the window the menu
// names when it goes idle, until the loop ends.
TEST_F(QvMenusTest, TheOpenMenusWindowAnswersAssistiveToolsFromItsItems) {
  using A = TAccStateElement;
  // The menu becomes a hidden item, the icon's item, a separator and Exit. The model counts only
  // the three visible ones.
  TMenuItem& line = menu.Create<TMenuItem>("itmLine");
  line.SetCaption("-");
  menu.Items().Insert(1, line);
  iconItem.SetCaption("Mail & more");
  TMenuItem& hidden = menu.Create<TMenuItem>("itmHidden");
  hidden.Visible = false;
  menu.Items().Insert(0, hidden);

  Send(msg::WM_ENTERMENULOOP);
  // A submenu's idle names no window of ours, and neither does a dialog's.
  Send(msg::WM_ENTERIDLE, 0, static_cast<LParam>(kMenuWindow));
  EXPECT_EQ(menus.servedModel, nullptr);
  // Only an idle carrying MSGF_MENU hands the menu window and the model to the menu system.
  Send(msg::WM_ENTERIDLE, mnu::MSGF_MENU, static_cast<LParam>(kMenuWindow));
  ASSERT_EQ(menus.servedWindow, kMenuWindow);
  IAccessibleModel& model = *menus.servedModel;

  ASSERT_EQ(model.ChildCount(), 3);
  EXPECT_EQ(model.Role(kAccSelf), TAccRole::MenuPopup);
  const struct {
    int child;
    std::string name;
    TAccRole role;
    std::string action;
  } cases[] = {
      {1, "Mail & more", TAccRole::MenuItem, kClickActionName},
      {2, "", TAccRole::Separator, ""},
      {3, "Exit", TAccRole::MenuItem, kExecuteActionName},
      {4, "", TAccRole::MenuItem, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.Name(c.child), c.name) << "child " << c.child;
    EXPECT_EQ(model.Role(c.child), c.role) << "child " << c.child;
    EXPECT_EQ(model.DefaultAction(c.child), c.action) << "child " << c.child;
  }
  // '&&' gives one ampersand, and both the '&' before C and the trailing one are dropped.
  EXPECT_EQ(CaptionText("A&&B &Cut&"), "A&B Cut");

  // The item the menu names is the selected and focused one, and tools are
  // told so.
  Select(exitItem);
  Select(iconItem);
  Select(exitItem);
  using E = fake::FakeMenuSystem::ServedEvent;
  // Each selection raises one focus event for that child, and the focused state follows the last
  // one.
  EXPECT_EQ(menus.served,
            (std::vector<E>{{TAccEvent::Focus, 3}, {TAccEvent::Focus, 1}, {TAccEvent::Focus, 3}}));
  EXPECT_TRUE(model.State(3).Contains(A::Focused));
  EXPECT_FALSE(model.State(1).Contains(A::Focused));
  EXPECT_EQ(model.FocusedChild(), 3);
  // A disabled item is reported unavailable and loses its default action.
  exitItem.Enabled = false;
  EXPECT_TRUE(model.State(3).Contains(A::Unavailable));
  EXPECT_EQ(model.DefaultAction(3), "");
  exitItem.Enabled = true;

  // Places come from the system's menu; a point finds its item.
  menus.itemRects[{peer_->handle, 0}] = {10, 20, 110, 38};
  // Child 1 is position 0 in the system's menu; a point outside every item's rectangle answers as
  // the menu itself.
  EXPECT_EQ(model.Location(1), (TRect{10, 20, 110, 38}));
  EXPECT_EQ(model.ChildAt({50, 30}), 1);
  EXPECT_EQ(model.ChildAt({50, 50}), kAccSelf);

  // Ending the loop withdraws the model. Once the peer reports the menu closed, the model has no
  // children and its action does nothing.
  Send(msg::WM_EXITMENULOOP);
  EXPECT_EQ(menus.servedModel, nullptr);
  peer_->open = false;
  EXPECT_EQ(model.ChildCount(), 0);
  EXPECT_FALSE(model.DoDefaultAction(1));
}

// An icon's item is clicked as by the mouse and the menu stays open; any
// other item is chosen as from the menu, which closes.
TEST_F(QvMenusTest, TheDefaultActionClicksAnIconsItemAndChoosesAnyOther) {
  int exits = 0;
  exitItem.OnClick = [&](TComponent&) { ++exits; };
  Send(msg::WM_ENTERMENULOOP);
  Send(msg::WM_ENTERIDLE, mnu::MSGF_MENU, static_cast<LParam>(kMenuWindow));
  IAccessibleModel& model = *menus.servedModel;

  // Child 1 is the icon's item: its action delivers a left press and release to the owner and ends
  // no menu.
  ASSERT_TRUE(model.DoDefaultAction(1));
  EXPECT_EQ(deliveries, (std::vector<Delivery>{{&iconItem, msg::WM_LBUTTONDOWN},
                                               {&iconItem, msg::WM_LBUTTONUP}}));
  EXPECT_EQ(menus.menusEnded, 0);

  // Child 2 is Exit here, as no separator was added. Choosing it ends the menu and posts the
  // command instead of clicking at once.
  ASSERT_TRUE(model.DoDefaultAction(2));
  EXPECT_EQ(menus.menusEnded, 1);
  EXPECT_EQ(exits, 0);
  // The choice arrives once the menu has closed, as the system posts it.
  ASSERT_FALSE(fake.windows.posted.empty());
  const auto& posted = fake.windows.posted.back();
  EXPECT_EQ(posted.message, msg::WM_COMMAND);
  // Delivering the posted WM_COMMAND to its window is what runs Exit's click, with no further
  // handler call.
  fake.windows.SendMessage(posted.window, posted.message, posted.wParam, posted.lParam);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(deliveries.size(), 2u);
}

}  // namespace
}  // namespace corvelle
