/*
 * Checks the component framework against the fake platform: ownership and freeing, setters that
 * fire handlers only on a real change, clamped ranges, peer creation, property lookup, actions and
 * short cuts, key preview, error boxes at handler boundaries, popup menu commands and hot key
 * words. Each test gets a fresh fixture with one form, frmMain, and records handler runs as names
 * in `handled`.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/forms.h"
#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/timer.h"
#include "framework/value_controls.h"
#include "tests/unit/fakes/fake_peers.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

// Members start in declaration order, so the fake platform exists before the application that uses
// it, and the application before the form it creates. The peer factory only takes part in tests
// that call SetPeerFactory.
class FrameworkTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  fake::FakePeerFactory peers;
  TApplication app{fake};
  TForm& form = app.CreateForm("frmMain", "TfrmMain");
  std::vector<std::string> handled;

  TNotifyHandler Record(std::string what) {
    // Captures the name by value so the handler stays valid after Record returns; each run appends
    // that name once.
    return [this, what](TComponent&) { handled.push_back(what); };
  }
};

TEST_F(FrameworkTest, OwnersFreeTheirComponentsLastCreatedFirst) {
  std::vector<std::string> freed;
  struct Probe : TComponent {
    std::function<void()> onFree;
    // Reports from the destructor, so the log shows the order in which owners free their
    // components.
    ~Probe() override { onFree(); }
  };
  auto& first = form.Create<Probe>("first");
  first.onFree = [&] { freed.push_back("first"); };
  auto& second = first.Create<Probe>("second");
  second.onFree = [&] { freed.push_back("second"); };
  auto& third = form.Create<Probe>("third");
  third.onFree = [&] { freed.push_back("third"); };

  // Lookup ignores case and sees only components the form owns directly; a new name that differs
  // only in case is rejected with invalid_argument.
  EXPECT_EQ(form.FindComponent("FIRST"), &first);
  EXPECT_EQ(form.FindComponent("second"), nullptr);  // not owned directly
  EXPECT_THROW(form.Create<TLabel>("First"), std::invalid_argument);

  // Freeing one component removes it from its owner at once, leaving only first. Freeing the form
  // then frees first and, through it, second, and takes the form off the application's list.
  third.Free();
  EXPECT_EQ(freed, std::vector<std::string>{"third"});
  EXPECT_EQ(form.ComponentCount(), 1u);
  form.Free();
  EXPECT_EQ(freed, (std::vector<std::string>{"third", "first", "second"}));
  EXPECT_TRUE(app.Forms().empty());
}

// Each control, its handler, and a way to set a different and the same value.
TEST_F(FrameworkTest, ADifferentValueRunsTheHandlerTheSameValueRunsNothing) {
  auto& check = form.Create<TCheckBox>("chbx");
  check.OnClick = Record("chbx");
  auto& spin = form.Create<TSpinEdit>("ed");
  spin.SetRange(500, 1000000, 500);
  spin.OnChange = Record("ed");
  auto& bar = form.Create<TTrackBar>("trbr");
  bar.SetRange(30, 255, 10);
  bar.OnChange = Record("trbr");
  auto& hotKey = form.Create<THotKey>("hk");
  hotKey.OnChange = Record("hk");
  auto& combo = form.Create<TComboBox>("cbbx");
  combo.Items().Add("English");
  combo.Items().Add("Deutsch");
  combo.OnChange = Record("cbbx");
  auto& speed = form.Create<TSpeedButton>("btn");
  speed.SetGroupIndex(1);
  speed.OnClick = Record("btn");
  auto& pages = form.Create<TPageControl>("pgctrl");
  form.Create<TTabSheet>("ts0").SetParent(&pages);
  form.Create<TTabSheet>("ts1").SetParent(&pages);
  pages.OnChange = Record("pgctrl");

  struct Case {
    const char* name;
    std::function<void()> setDifferent;
    std::function<void()> setSame;
  } cases[] = {
      {"chbx", [&] { check.SetChecked(true); }, [&] { check.SetChecked(true); }},
      {"ed", [&] { spin.SetValue(2000); }, [&] { spin.SetValue(2000); }},
      {"trbr", [&] { bar.SetPosition(100); }, [&] { bar.SetPosition(100); }},
      {"hk", [&] { hotKey.SetHotKey(49224); }, [&] { hotKey.SetHotKey(49224); }},
      {"cbbx", [&] { combo.SetItemIndex(1); }, [&] { combo.SetItemIndex(1); }},
      {"btn", [&] { speed.SetDown(true); }, [&] { speed.SetDown(true); }},
      {"pgctrl", [&] { pages.SetActivePageIndex(1); }, [&] { pages.SetActivePageIndex(1); }},
  };
  // Each case starts from a cleared log. The first setter must run exactly its own handler, and
  // the repeated call with the same value must leave the log at one entry.
  for (const Case& c : cases) {
    handled.clear();
    c.setDifferent();
    EXPECT_EQ(handled, std::vector<std::string>{c.name}) << c.name;
    c.setSame();
    EXPECT_EQ(handled.size(), 1u) << c.name << " ran again for the same value";
  }
}

TEST_F(FrameworkTest, RangesClampAndAClampedEqualValueRunsNothing) {
  auto& spin = form.Create<TSpinEdit>("edInactiveInterval");
  spin.SetRange(500, 1000000, 500);
  spin.SetValue(2000);
  spin.OnChange = Record("ed");
  // Below the minimum, the value clamps to 500, a change from 2000, so the handler runs once.
  spin.SetValue(100);
  EXPECT_EQ(spin.Value(), 500);
  spin.SetValue(-7);  // clamps to the value it already has
  EXPECT_EQ(handled.size(), 1u);

  auto& bar = form.Create<TTrackBar>("trbrMainWnd");
  bar.SetRange(30, 255, 10);
  bar.SetPosition(255);
  bar.OnChange = Record("trbr");
  // 10 clamps to 30 and 1000 clamps to 255; both differ from the value before, so the log grows to
  // three.
  bar.SetPosition(10);
  EXPECT_EQ(bar.Position(), 30);
  bar.SetPosition(1000);
  EXPECT_EQ(bar.Position(), 255);
  EXPECT_EQ(handled.size(), 3u);

  auto& combo = form.Create<TComboBox>("cbbxLanguage");
  combo.OnChange = Record("cbbx");
  combo.SetItemIndex(0);  // nothing to select: stays -1
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(handled.size(), 3u);
}

TEST_F(FrameworkTest, ClearingAComboBoxDropsTheSelectionSilently) {
  auto& combo = form.Create<TComboBox>("cbbxLanguage");
  combo.Items().Add("English");
  combo.SetItemIndex(0);
  combo.OnChange = Record("cbbx");
  // Clearing the items resets the index to -1 without OnChange, unlike SetItemIndex with a new
  // value.
  combo.Items().Clear();
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_TRUE(handled.empty());
}

TEST_F(FrameworkTest, PeersMirrorChangesOnlyAndAreMadeParentsFirst) {
  app.SetPeerFactory(&peers);
  auto& pages = form.Create<TPageControl>("pgctrlMain");
  pages.SetParent(&form);
  auto& page = form.Create<TTabSheet>("tsOptions");
  page.SetParent(&pages);
  auto& check = form.Create<TCheckBox>("chbxHideTrayIcon");
  check.SetParent(&page);
  // Showing the form creates peers top-down, each parent before its children, in the order
  // asserted below.
  form.Show();
  EXPECT_EQ(peers.created,
            (std::vector<std::string>{"frmMain", "pgctrlMain", "tsOptions", "chbxHideTrayIcon"}));
  EXPECT_NE(check.Handle(), 0u);

  // From here on only real changes reach the peer: each repeated setter adds no event.
  peers.events.clear();
  check.SetChecked(true);
  check.SetChecked(true);
  check.SetCaption("Hide Tray Icon");
  check.SetCaption("Hide Tray Icon");
  EXPECT_EQ(peers.events, (std::vector<fake::PeerEvent>{{"chbxHideTrayIcon", TChange::Checked},
                                                        {"chbxHideTrayIcon", TChange::Caption}}));

  // A control put into a form that has its window gets one at once.
  auto& late = form.Create<TLabel>("lblLanguage");
  late.SetParent(&page);
  EXPECT_EQ(peers.created.back(), "lblLanguage");
}

TEST_F(FrameworkTest, StringPropertiesAreFoundByNameInAnyCase) {
  auto& check = form.Create<TCheckBox>("chbxStayOnTop");
  // Find ignores case. It exposes text and boolean properties but not Name, and gives nothing for
  // a property the control lacks.
  const TPropertyInfo* caption = check.Properties().Find("caption");
  ASSERT_NE(caption, nullptr);
  ASSERT_EQ(caption->kind, TPropertyKind::String);
  caption->setString(check, "Stay on top");
  EXPECT_EQ(check.Caption(), "Stay on top");
  ASSERT_NE(check.Properties().Find("Visible"), nullptr);
  EXPECT_EQ(check.Properties().Find("Visible")->kind, TPropertyKind::Boolean);
  EXPECT_EQ(check.Properties().Find("Name"), nullptr);  // identity, not text
  EXPECT_EQ(check.Properties().Find("Glyph"), nullptr);
}

TEST_F(FrameworkTest, ActionsLeadTheirClientsAndRunOnClickAndShortCut) {
  auto& exit = form.Create<TAction>("aExit");
  exit.SetCaption("E&xit");
  exit.OnExecute = Record("aExit");
  auto& button = form.Create<TButton>("btnExit");
  // A client takes the action's caption when the action is assigned and follows later changes.
  button.SetAction(&exit);
  auto& item = form.Create<TMenuItem>("itmExit");
  item.SetAction(&exit);
  EXPECT_EQ(button.Caption(), "E&xit");
  EXPECT_EQ(item.Caption(), "E&xit");

  exit.SetCaption("&Beenden");  // as a language file would
  EXPECT_EQ(button.Caption(), "&Beenden");
  EXPECT_EQ(item.Caption(), "&Beenden");

  // Both clicks run the action's OnExecute, one entry each.
  button.Click();
  item.Click();
  EXPECT_EQ(handled.size(), 2u);

  auto& markNew = form.Create<TAction>("aMarkAsNew");
  markNew.SetShortCut(16462);  // Ctrl+N
  markNew.OnExecute = Record("aMarkAsNew");
  std::uint16_t key = 'N';
  // The action is found through the form even though no control uses it; a matching short cut runs
  // it and sets key to 0 to mark it as taken.
  form.DispatchKeyDown(form, key, {TShiftStateElement::ssCtrl});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(handled.back(), "aMarkAsNew");

  markNew.SetEnabled(false);
  handled.clear();
  key = 'N';
  form.DispatchKeyDown(form, key, {TShiftStateElement::ssCtrl});
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(key, 'N');  // not taken: it goes on to the control
}

TEST_F(FrameworkTest, KeyPreviewLetsTheFormSeeKeysFirst) {
  auto& grid = form.Create<TButton>("grid");
  grid.OnKeyDown = [&](TComponent&, std::uint16_t&, TShiftState) { handled.push_back("grid"); };
  form.OnKeyDown = [&](TComponent&, std::uint16_t& key, TShiftState) {
    handled.push_back("form");
    if (key == vk::VK_ESCAPE) key = 0;
  };
  std::uint16_t key = vk::VK_SPACE;
  // Traced: without KeyPreview only grid runs. With it, Space goes to the form and then to grid.
  // Escape goes to the form, which zeroes the key, so grid is skipped. That gives grid, form,
  // grid, form.
  form.DispatchKeyDown(grid, key, {});
  EXPECT_EQ(handled, std::vector<std::string>{"grid"});
  form.KeyPreview = true;
  form.DispatchKeyDown(grid, key, {});
  key = vk::VK_ESCAPE;
  form.DispatchKeyDown(grid, key, {});
  EXPECT_EQ(handled, (std::vector<std::string>{"grid", "form", "grid", "form"}));
}

TEST_F(FrameworkTest, HandlerErrorsAtABoundaryReachTheOneErrorBox) {
  auto& timer = form.Create<TTimer>("tmrSetAutoStart", fake.timers, 30000);
  timer.SetOnTimer([] { throw std::runtime_error("Registry is locked"); });
  // A throwing OnTimer ends in one stop-icon OK box with the error text and the program's caption,
  // and later ticks still fire.
  fake.timers.Advance(30000);
  ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fake.dialogs.boxes[0].text, "Registry is locked");
  EXPECT_EQ(fake.dialogs.boxes[0].caption, "Corvelle");
  EXPECT_EQ(fake.dialogs.boxes[0].flags, mb::MB_OK | mb::MB_ICONSTOP);
  fake.timers.Advance(30000);  // the timer keeps running
  EXPECT_EQ(fake.dialogs.boxes.size(), 2u);

  std::string seen;
  // An OnException handler takes the place of the box; a thrown value that is not a std::exception
  // reads as the generic text.
  app.OnException = [&](std::exception_ptr error) { seen = ExceptionText(error); };
  form.Guarded([] { throw 42; });
  EXPECT_EQ(seen, "An unknown error occurred");
  EXPECT_EQ(fake.dialogs.boxes.size(), 2u);

  // Outside an application nothing crosses the boundary.
  TComponent loose;
  // A component with no owner and no application swallows the error without showing a box.
  EXPECT_NO_THROW(loose.Guarded([] { throw std::runtime_error("dropped"); }));
}

TEST_F(FrameworkTest, ErrorsOfCodeThatSetsAValueReachTheCaller) {
  auto& check = form.Create<TCheckBox>("chbx");
  check.OnClick = [](TComponent&) { throw std::runtime_error("from the handler"); };
  // Setting a value is not a boundary: the handler's error reaches the caller and no box appears.
  EXPECT_THROW(check.SetChecked(true), std::runtime_error);
  EXPECT_TRUE(fake.dialogs.boxes.empty());
}

TEST_F(FrameworkTest, PopupMenusReportClicksThroughTheApplicationsPopupList) {
  app.SetPeerFactory(&peers);
  auto& menu = form.Create<TPopupMenu>("ppmnTray");
  auto& separator = form.Create<TMenuItem>("N1");
  separator.SetCaption("-");
  auto& exit = form.Create<TMenuItem>("itmExit");
  exit.SetCaption("E&xit");
  exit.Default = true;
  exit.OnClick = Record("itmExit");
  menu.Items().Add(separator);
  menu.Items().Add(exit);
  // A caption of a single dash makes a separator, and every item gets its own command id.
  EXPECT_TRUE(separator.IsLine());
  EXPECT_NE(separator.Command(), exit.Command());
  ASSERT_EQ(app.PopupList().Menus(), std::vector<TPopupMenu*>{&menu});

  menu.OnPopup = Record("popup");
  // Stands in for the user: while the menu is open, the popup list window is sent WM_COMMAND with
  // the item's command in wParam.
  peers.whileOpen = [&](TPopupMenu&) {
    fake.windows.SendMessage(app.PopupList().Window(), msg::WM_COMMAND, exit.Command(), 0);
  };
  menu.Popup(10, 20);
  // OnPopup runs before the click it reports, and the peer records the menu at the given point.
  EXPECT_EQ(handled, (std::vector<std::string>{"popup", "itmExit"}));
  EXPECT_EQ(peers.popups, (std::vector<fake::MenuPopup>{{"ppmnTray", 10, 20}}));

  // A freed item leaves its menu.
  exit.Free();
  // The remaining separator moves to index 0; freeing the menu then takes it off the popup list.
  EXPECT_EQ(menu.Items().Count(), 1u);
  EXPECT_EQ(separator.MenuIndex(), 0);
  menu.Free();
  EXPECT_TRUE(app.PopupList().Menus().empty());
}

// A form that builds its menus in its own constructor, before the
// application owns it, as a program's main window does.
TEST_F(FrameworkTest, MenusBuiltBeforeTheirFormJoinsTheApplicationStillReportClicks) {
  struct MenuForm : TForm {
    TMenuItem* item = nullptr;
    // Built while the form has no application yet; the test shows the menu still answers commands
    // once CreateForm returns.
    MenuForm() : TForm("TfrmMenu") {
      auto& menu = Create<TPopupMenu>("ppmnTray");
      item = &Create<TMenuItem>("itmExit");
      menu.Items().Add(*item);
    }
  };
  auto& menuForm = app.CreateForm<MenuForm>("frmMenu");
  menuForm.item->OnClick = Record("itmExit");
  // The cast relies on ppmnTray being the menu made in the constructor.
  auto& menu = static_cast<TPopupMenu&>(*menuForm.FindComponent("ppmnTray"));
  menu.Popup(0, 0);
  // No peer factory is set, so the command is sent straight to the popup list window.
  fake.windows.SendMessage(app.PopupList().Window(), msg::WM_COMMAND, menuForm.item->Command(), 0);
  EXPECT_EQ(handled, std::vector<std::string>{"itmExit"});
  menuForm.Free();
  EXPECT_TRUE(app.PopupList().Menus().empty());
}

TEST_F(FrameworkTest, MenuClickErrorsReachTheErrorBox) {
  auto& menu = form.Create<TPopupMenu>("ppmn");
  auto& item = form.Create<TMenuItem>("itm");
  item.OnClick = [](TComponent&) { throw std::runtime_error("menu failed"); };
  menu.Items().Add(item);
  // The command comes straight to the popup list without Popup, and an error from the item's
  // handler still ends in the error box.
  fake.windows.SendMessage(app.PopupList().Window(), msg::WM_COMMAND, item.Command(), 0);
  ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
  EXPECT_EQ(fake.dialogs.boxes[0].text, "menu failed");
}

TEST_F(FrameworkTest, PageControlForgetsAFreedActivePage) {
  auto& pages = form.Create<TPageControl>("pgctrlMain");
  auto& list = form.Create<TTabSheet>("tsTrayIconManager");
  list.SetParent(&pages);
  auto& options = form.Create<TTabSheet>("tsOptions");
  options.SetParent(&pages);
  pages.SetActivePageIndex(1);
  EXPECT_EQ(pages.ActivePage(), &options);
  // Freeing the active page resets the active page to none and the index to -1, rather than moving
  // to another page.
  options.Free();
  EXPECT_EQ(pages.ActivePage(), nullptr);
  EXPECT_EQ(pages.ActivePageIndex(), -1);
  EXPECT_EQ(pages.PageCount(), 1u);
}

TEST_F(FrameworkTest, SpeedButtonTogglesOnUserClickAndFollowsItsActionQuietly) {
  auto& stayOnTop = form.Create<TAction>("aStayOnTop");
  int executed = 0;
  auto& button = form.Create<TSpeedButton>("btnStayOnTop");
  stayOnTop.OnExecute = [&](TComponent&) {
    ++executed;
    stayOnTop.SetChecked(button.Down());
  };
  button.SetGroupIndex(1);
  button.SetAction(&stayOnTop);
  // The button toggles Down before the action runs, so OnExecute reads true and checks the action.
  button.UserClick();
  EXPECT_TRUE(button.Down());
  EXPECT_EQ(executed, 1);
  stayOnTop.SetChecked(false);  // the button follows without running the action
  EXPECT_FALSE(button.Down());
  EXPECT_EQ(executed, 1);
}

TEST_F(FrameworkTest, ApplicationTerminatesHelpsAndKnowsItsMainForm) {
  bool quit = false;
  app.OnTerminate = [&] { quit = true; };
  app.CreateForm("frmOther");
  // The first form created, the fixture's, is the main form.
  EXPECT_EQ(app.MainForm(), &form);
  EXPECT_EQ(app.Forms().size(), 2u);
  app.Terminate();
  EXPECT_TRUE(quit);
  EXPECT_TRUE(app.Terminated());

  EXPECT_FALSE(app.HelpCommand(mb::HELP_FINDER, 0));  // no help file yet
  app.HelpFile = "C:\\Corvelle\\CORVELLE.HLP";
  // With HelpFile set, the command reaches the dialog fake and is logged.
  EXPECT_TRUE(app.HelpCommand(mb::HELP_FINDER, 0));
  ASSERT_EQ(fake.dialogs.helpCalls.size(), 1u);
  EXPECT_EQ(fake.dialogs.helpCalls[0].command, 11u);
}

TEST(HotKeyWord, ConvertsBetweenTheEditsWordAndTheShortCut) {
  EXPECT_EQ(ShortCutFromHotKeyWord(0x0648), 49224);  // Ctrl+Alt+H
  EXPECT_EQ(HotKeyWordFromShortCut(49224), 0x0648);
  EXPECT_EQ(ShortCutFromHotKeyWord(0x0D41), 0xA041);  // Shift+Alt+ext A: ext is dropped
  EXPECT_EQ(ShortCut('N', {TShiftStateElement::ssCtrl}), 16462);
}

}  // namespace
}  // namespace corvelle
