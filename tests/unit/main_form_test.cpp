#include "app/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_hot_keys.h"
#include "platform/process_contracts.h"
#include "tests/unit/fakes/notify_record.h"
#include "tests/unit/main_form_fixture.h"

namespace corvelle {
namespace {

using testing::MainFormHarness;

class MainFormTest : public ::testing::Test, public MainFormHarness {
 protected:
  std::optional<std::string> AutostartValue() {
    return fake.registry.GetString(reg::HKEY_LOCAL_MACHINE, testing::kRunOnceKey, "Corvelle");
  }
  // Calls of the own icon that reached the notification area, workers run.
  std::vector<std::uint32_t> OwnIconCalls() {
    fake.shell.RunWorkers();
    std::vector<std::uint32_t> messages;
    for (const auto& call : fake.shell.calls) {
      if (call.data.uID == OwnTrayIconID) messages.push_back(call.message);
    }
    return messages;
  }
};

TEST_F(MainFormTest, CreationWiresEverythingAndShowsTheOwnIconAfterFiveSeconds) {
  const auto waiting = fake.kernel.CreateEvent(StartedEventName, true, false);
  TfrmMain& form = Start();
  EXPECT_EQ(events, std::vector<std::string>{"hook on"});
  EXPECT_EQ(fake.kernel.ReadUInt32(HookBlockName), form.Running().TrayIconList->Handle());
  EXPECT_TRUE(fake.kernel.Find(StartedEventName)->signaled);
  EXPECT_EQ(AutostartValue(), "\"C:\\Program Files\\Corvelle\\corvelle.exe\" /start");
  EXPECT_EQ(form.Caption(), "Corvelle");
  EXPECT_EQ(form.lblVersionShadow.Caption(), "Version: 1.5");
  EXPECT_EQ(form.lblSupport.Font().Color, LinkLabelColor);
  EXPECT_EQ(form.Running().TrayIconList->ExcludeIcon.IconID, OwnTrayIconID);
  EXPECT_FALSE(form.Visible());

  fake.timers.Advance(4999);
  EXPECT_TRUE(OwnIconCalls().empty());
  fake.timers.Advance(1);
  EXPECT_EQ(OwnIconCalls(), std::vector<std::uint32_t>{nim::NIM_ADD});
  fake.timers.Advance(60000);  // once only
  EXPECT_EQ(OwnIconCalls(), std::vector<std::uint32_t>{nim::NIM_ADD});
  EXPECT_TRUE(errors.empty());
}

// The application window takes the window's icon and stays off the taskbar:
// a tool window, keeping only its own taskbar-button bit of what it had.
TEST_F(MainFormTest, CreationGivesTheApplicationWindowTheIconAndNoTaskbarButton) {
  struct Case {
    std::uint32_t before;
    std::uint32_t after;
  };
  constexpr std::uint32_t kTopmost = 0x8;
  for (const Case& c :
       {Case{0, wnd::WS_EX_TOOLWINDOW}, Case{kTopmost | wnd::WS_EX_LAYERED, wnd::WS_EX_TOOLWINDOW},
        Case{wnd::WS_EX_APPWINDOW | kTopmost, wnd::WS_EX_TOOLWINDOW | wnd::WS_EX_APPWINDOW}}) {
    NewApplication();
    const WindowHandle window = fake.windows.AddWindow(fake.windows.ownProcessId, "App");
    fake.windows.Window(window).exStyle = static_cast<std::int32_t>(c.before);
    application->Handle = window;
    form = &application->CreateForm<TfrmMain>("frmMain", fake.platform, menus);
    form->Icon = 4242;
    form->FormCreate();
    EXPECT_EQ(static_cast<std::uint32_t>(fake.windows.Window(window).exStyle), c.after)
        << "before: " << c.before;
    EXPECT_EQ(application->Icon(), 4242u);
    EXPECT_EQ(fake.windows.Window(window).bigIcon, 4242u);
    Stop();
  }
}

TEST_F(MainFormTest, StartAsksRunningProgramsForTheirIconsButNotTheMainWindow) {
  const WindowHandle other = fake.AddProgramWindow("C:\\P\\OTHER.EXE");
  Start();
  const std::uint32_t taskbarCreated = fake.windows.RegisterWindowMessage("TaskbarCreated");
  fake.timers.Advance(10);
  std::vector<WindowHandle> told;
  for (const fake::PostedMessage& post : fake.windows.posted) {
    if (post.message == taskbarCreated) told.push_back(post.window);
  }
  EXPECT_EQ(told, std::vector<WindowHandle>{other}) << "the main window is not told";
  fake.timers.Advance(5000);
  EXPECT_EQ(OwnIconCalls(), std::vector<std::uint32_t>{nim::NIM_ADD}) << "shown once, on time";
}

// Where icons of other programs cannot be copied, the first refusal asks
// the hook for pictures and the programs for their icons once more.
TEST_F(MainFormTest, TheFirstRefusedCopyAsksTheHookForPicturesAndTheProgramsForTheirIcons) {
  const WindowHandle other = fake.AddProgramWindow("C:\\P\\OTHER.EXE");
  fake.windows.foreignIconsRefused = true;
  TfrmMain& form = Start();
  const std::uint32_t taskbarCreated = fake.windows.RegisterWindowMessage("TaskbarCreated");
  fake.timers.Advance(10);
  const auto told = [&] {
    return std::count_if(fake.windows.posted.begin(), fake.windows.posted.end(),
                         [&](const fake::PostedMessage& post) {
                           return post.message == taskbarCreated && post.window == other;
                         });
  };
  ASSERT_EQ(told(), 1);
  const auto requests = [&] {
    std::uint32_t value = 0;
    std::memcpy(&value, fake.kernel.Find(HookBlockName)->bytes.data() + HookBlockRequestsOffset,
                sizeof value);
    return value;
  };
  EXPECT_EQ(requests(), 0u);

  TrayNotifyRecord record = fake::MakeNotifyRecord(nim::NIM_ADD, other, 1, 0x5000, u"tip");
  CopyDataBlock block{0, sizeof record, &record};
  fake.windows.SendMessage(form.Running().TrayIconList->Handle(), msg::WM_COPYDATA, 0,
                           reinterpret_cast<LParam>(&block));
  EXPECT_EQ(requests(), HookRequestIconPixels);
  fake.timers.Advance(10);
  EXPECT_EQ(told(), 2);

  record.uID = 2;  // a second refusal asks nothing more
  fake.windows.SendMessage(form.Running().TrayIconList->Handle(), msg::WM_COPYDATA, 0,
                           reinterpret_cast<LParam>(&block));
  fake.timers.Advance(10);
  EXPECT_EQ(told(), 2);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainFormTest, AFailedHookLoadStillSetsTheAutostartValueAndEndsTheProgram) {
  fake.modules = {};
  const auto waiting = fake.kernel.CreateEvent(StartedEventName, true, false);
  form = &application->CreateForm<TfrmMain>("frmMain", fake.platform, menus);
  try {
    form->FormCreate();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Error loading Razido.dll");
  }
  EXPECT_EQ(events, std::vector<std::string>{"terminate"});
  EXPECT_TRUE(AutostartValue().has_value());
  // The steps after the hook are skipped.
  EXPECT_FALSE(fake.kernel.Find(StartedEventName)->signaled);
  fake.timers.Advance(10000);
  EXPECT_TRUE(OwnIconCalls().empty());
}

TEST_F(MainFormTest, DestructionPutsEverythingBackInOrder) {
  TfrmMain& form = Start();
  form.chbxNotLoadAtStartup.SetChecked(true);
  fake.timers.Advance(5000);
  // A captured icon that the program hid.
  const WindowHandle owner = fake.AddProgramWindow("MAIL.EXE");
  form.Running().TrayIconList->HandleNotification(
      fake::MakeNotifyRecord(nim::NIM_ADD, owner, 7, 0x300, u"Mail"));
  form.Running().TrayIconList->Items(0).SetHidden(true);
  fake.shell.RunWorkers();
  fake.shell.calls.clear();

  Stop();
  EXPECT_EQ(events, (std::vector<std::string>{"hook on", "hook off"}));
  EXPECT_TRUE(Setting("Width").has_value());
  EXPECT_FALSE(AutostartValue().has_value());
  ASSERT_EQ(fake.shell.PendingWorkers(), 0u);  // everything made directly, in order
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  for (const auto& call : fake.shell.calls) calls.emplace_back(call.message, call.data.uID);
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                       {nim::NIM_ADD, 7}, {nim::NIM_DELETE, OwnTrayIconID}}));
}

TEST_F(MainFormTest, ShowAndHideFollowTheForegroundWindow) {
  TfrmMain& form = Start();
  const WindowHandle other = fake.AddProgramWindow("EDITOR.EXE");
  form.pgctrlMain.SetActivePageIndex(1);

  form.ToggleMainWindow();  // hidden: shown in front
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(fake.windows.GetForegroundWindow(), form.Handle());

  fake.windows.SetForegroundWindow(other);
  form.ToggleMainWindow();  // visible behind another: brought forward
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(fake.windows.GetForegroundWindow(), form.Handle());

  form.ToggleMainWindow();  // in front: hidden, on the list page
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.pgctrlMain.ActivePageIndex(), 0);

  // "Show/Hide" hides a visible window even when it is behind.
  form.aShowMainWindowExecute();
  fake.windows.SetForegroundWindow(other);
  form.aShowMainWindowExecute();
  EXPECT_FALSE(form.Visible());

  // Only a left double click on the own icon shows it.
  form.TrayIconDblClick(TMouseButton::mbRight);
  EXPECT_FALSE(form.Visible());
  form.TrayIconDblClick(TMouseButton::mbLeft);
  EXPECT_TRUE(form.Visible());
}

// Only the window itself is made before the program is ready; its controls'
// windows follow a few per posted message, parents first, in the order a
// single CreatePeers makes them, or all at once when the window is shown.
TEST_F(MainFormTest, ControlWindowsFollowTheSetUpAFewAtATime) {
  const auto deliverOne = [&](TfrmMain& form) {
    auto& posted = fake.windows.posted;
    const auto it = std::find_if(posted.begin(), posted.end(), [&](const auto& post) {
      return post.message == RunningState::CreateControlWindowsMessage;
    });
    if (it == posted.end()) return false;
    EXPECT_EQ(it->window, form.Handle());
    posted.erase(it);
    EXPECT_EQ(form.WndProc(RunningState::CreateControlWindowsMessage, 0, 0), LResult{0});
    return true;
  };
  TfrmMain& form = Start();
  ASSERT_NE(form.Handle(), 0u);
  EXPECT_TRUE(peers.created.empty());
  int posts = 0;
  std::size_t before = 0;
  while (deliverOne(form)) {
    ++posts;
    EXPECT_LE(peers.created.size() - before, 4u) << "post " << posts;
    before = peers.created.size();
  }
  const std::vector<std::string> made = peers.created;
  EXPECT_GT(posts, 5);

  // The same windows in the same order as making them all at once.
  Stop();
  NewApplication();
  peers.created.clear();
  TfrmMain& whole = application->CreateForm<TfrmMain>("frmMain", fake.platform, menus);
  whole.FormCreate();
  whole.CreatePeers();
  EXPECT_EQ(peers.created, made);

  // Shown before the posts are through: the rest at once, and the posts end.
  Stop();
  NewApplication();
  peers.created.clear();
  fake.windows.posted.clear();
  TfrmMain& shown = Start();
  ASSERT_TRUE(deliverOne(shown));
  shown.Show();
  EXPECT_EQ(peers.created, made);
  while (deliverOne(shown)) {
  }
  EXPECT_EQ(peers.created, made);
}

TEST_F(MainFormTest, CloseMinimiseAndEscHideWithoutEnding) {
  TfrmMain& form = Start();
  fake.windows.posted.clear();  // the control windows' posts
  for (WParam command : {wnd::SC_CLOSE, wnd::SC_MINIMIZE}) {
    form.Show();
    form.pgctrlMain.SetActivePageIndex(1);
    EXPECT_EQ(form.WndProc(msg::WM_SYSCOMMAND, command, 0), LResult{0});
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.pgctrlMain.ActivePageIndex(), 0);
  }
  EXPECT_EQ(form.WndProc(msg::WM_SYSCOMMAND, 0xF030 /* SC_MAXIMIZE */, 0), std::nullopt);

  std::uint16_t key = vk::VK_ESCAPE;
  form.DispatchKeyDown(form.chbxHideTrayIcon, key, {});
  key = vk::VK_ESCAPE;
  form.DispatchKeyDown(form.chbxHideTrayIcon, key, {TShiftStateElement::ssShift});
  EXPECT_EQ(
      fake.windows.posted,
      (std::vector<fake::PostedMessage>{{form.Handle(), msg::WM_SYSCOMMAND, wnd::SC_MINIMIZE, 0}}));
  EXPECT_TRUE(events == std::vector<std::string>{"hook on"});
}

TEST_F(MainFormTest, TheWindowKeepsItsWidthAndMayBeAsTallAsTheScreen) {
  TfrmMain& form = Start();
  fake.system.screenHeight = 1050;
  MinMaxInfo info{};
  form.WndProc(msg::WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
  EXPECT_EQ((std::vector<int>{info.minTrackSize[0], info.minTrackSize[1], info.maxTrackSize[0],
                              info.maxTrackSize[1]}),
            (std::vector<int>{330, 470, 330, 1050}));
}

TEST_F(MainFormTest, ExitAsksAndEndsOnlyOnYes) {
  TfrmMain& form = Start();
  fake.dialogs.answers = {mb::IDNO, mb::IDYES};
  form.aExit.Execute();
  EXPECT_FALSE(application->Terminated());
  form.aExit.Execute();
  EXPECT_TRUE(application->Terminated());
  ASSERT_EQ(fake.dialogs.boxes.size(), 2u);
  EXPECT_EQ(fake.dialogs.boxes[0].text, "Do you want exit?");
  EXPECT_EQ(fake.dialogs.boxes[0].caption, "Corvelle");
  EXPECT_EQ(fake.dialogs.boxes[0].flags, 292u);
}

TEST_F(MainFormTest, ATaskbarRestartRewritesAutostartAndShowsTheIconAgain) {
  TfrmMain& form = Start();
  fake.timers.Advance(5000);
  form.chbxNotLoadAtStartup.SetChecked(true);
  ASSERT_FALSE(AutostartValue().has_value());
  const WindowHandle taskbar = fake.windows.AddWindow(1, "Shell_TrayWnd");
  form.trbrTaskbar.SetPosition(200);
  fake.windows.layeredCalls.clear();
  OwnIconCalls();
  fake.shell.calls.clear();

  form.WndProc(fake.windows.RegisterWindowMessage("TaskbarCreated"), 0, 0);
  EXPECT_TRUE(AutostartValue().has_value());
  EXPECT_EQ(fake.windows.layeredCalls,
            (std::vector<fake::LayeredCall>{{taskbar, 0, 200, wnd::LWA_ALPHA}}));
  fake.timers.Advance(5000);
  EXPECT_EQ(OwnIconCalls(), (std::vector<std::uint32_t>{nim::NIM_DELETE, nim::NIM_ADD}));

  // With the icon hidden by the option, a restart shows nothing; unchecking shows it at once.
  form.chbxHideTrayIcon.SetChecked(true);
  OwnIconCalls();
  fake.shell.calls.clear();
  form.WndProc(fake.windows.RegisterWindowMessage("TaskbarCreated"), 0, 0);
  fake.timers.Advance(5000);
  EXPECT_TRUE(OwnIconCalls().empty());
  form.chbxHideTrayIcon.SetChecked(false);
  EXPECT_EQ(OwnIconCalls(), std::vector<std::uint32_t>{nim::NIM_ADD});
}

// Elevated, the window would hear nothing from programs of the user's
// integrity: exactly the hook's reports and the taskbar's restart pass.
TEST_F(MainFormTest, ProgramsOfLowerIntegrityReachTheListAndTheMainWindowOnly) {
  TfrmMain& form = Start();
  const std::map<WindowHandle, std::set<std::uint32_t>> allowed{
      {form.Running().TrayIconList->Handle(), {msg::WM_COPYDATA}},
      {form.Handle(), {fake.windows.RegisterWindowMessage("TaskbarCreated")}},
  };
  EXPECT_EQ(fake.windows.lowerIntegrityAllowed, allowed);
  Stop();

  // A system without the call: nothing is asked of it, and the start goes on.
  NewApplication();
  fake.windows.lowerIntegrityAllowed.clear();
  fake.windows.messageFilterAvailable = false;
  Start();
  EXPECT_TRUE(fake.windows.lowerIntegrityAllowed.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(events.back(), "hook on");
}

TEST_F(MainFormTest, WithoutLayeringTheTransparencyBarsAreDisabled) {
  fake.windows.layeringAvailable = false;
  TfrmMain& form = Start();
  EXPECT_FALSE(form.trbrTaskbar.Enabled());
  EXPECT_FALSE(form.trbrMainWnd.Enabled());
}

TEST_F(MainFormTest, HelpOpensTheHelpFileOrThePageBesideTheProgram) {
  TfrmMain& form = Start();
  const std::string folder = testing::kProgramFolder;
  const std::string page = folder + "corvelle_help.html";
  // Neither file there, then a page that no program opens: the box names
  // the page each time.
  form.aHelp.Execute();
  EXPECT_TRUE(fake.shell.executed.empty());
  fake.files.AddFile(page, "<html></html>");
  fake.shell.canExecute = false;
  form.aHelp.Execute();
  ASSERT_EQ(fake.dialogs.boxes.size(), 2u);
  for (const fake::MessageBoxCall& box : fake.dialogs.boxes) {
    EXPECT_NE(box.text.find(page), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "Corvelle");
    EXPECT_EQ(box.flags, mb::MB_OK | mb::MB_ICONEXCLAMATION);
  }
  fake.shell.canExecute = true;
  form.aHelp.Execute();
  ASSERT_EQ(fake.shell.executed.size(), 2u);
  EXPECT_EQ(fake.shell.executed[1].file, page);
  EXPECT_EQ(fake.dialogs.boxes.size(), 2u);
  fake.files.AddFile(folder + "CORVELLE.HLP", "");
  form.aHelp.Execute();
  ASSERT_EQ(fake.dialogs.helpCalls.size(), 1u);
  EXPECT_EQ(fake.dialogs.helpCalls[0].command, mb::HELP_FINDER);
}

TEST_F(MainFormTest, TheLanguageBoxTranslatesTheWindow) {
  AddLanguage("deutsch.lng", "Deutsch", "Symbol verstecken");
  TfrmMain& form = Start();
  ASSERT_EQ(form.cbbxLanguage.Items().Count(), 1u);
  form.cbbxLanguage.SetItemIndex(0);
  EXPECT_EQ(form.chbxHideTrayIcon.Caption(), "Symbol verstecken");
  EXPECT_EQ(form.Running().TrayIconList->NoTitleStr, "(Deutsch)");
  Stop();
  EXPECT_EQ(Setting("LangFileName"), "deutsch.lng");
}

TEST_F(MainFormTest, WithNoLanguageChosenTheBoxShowsTheBuiltInOneAndStoresNothing) {
  AddLanguage("deutsch.lng", "Deutsch", "Symbol verstecken");
  // The shipped file says other than the built-in texts: it is not loaded.
  AddLanguage("english.lng", "English", "Hide the icon (from the file)");
  TfrmMain& form = Start();
  ASSERT_EQ(form.cbbxLanguage.Items().Count(), 2u);
  ASSERT_GE(form.cbbxLanguage.ItemIndex(), 0);
  EXPECT_EQ(form.cbbxLanguage.Items().Strings(form.cbbxLanguage.ItemIndex()), "English");
  EXPECT_EQ(form.chbxHideTrayIcon.Caption(), "Hide Tray Icon");
  Stop();
  EXPECT_EQ(Setting("LangFileName"), std::nullopt);

  // A language chosen before is shown and kept as it was.
  NewApplication();
  TfrmMain& again = Start();
  again.cbbxLanguage.SetItemIndex(static_cast<int>(again.cbbxLanguage.Items().IndexOf("Deutsch")));
  Stop();
  NewApplication();
  TfrmMain& third = Start();
  EXPECT_EQ(third.cbbxLanguage.Items().Strings(third.cbbxLanguage.ItemIndex()), "Deutsch");
  EXPECT_EQ(third.chbxHideTrayIcon.Caption(), "Symbol verstecken");
  Stop();
  EXPECT_EQ(Setting("LangFileName"), "deutsch.lng");
}

// A hot key that another program holds is marked beside its editor, in the
// chosen language; a new combination that registers clears the mark.
TEST_F(MainFormTest, AHotKeyHeldElsewhereIsMarkedUntilANewOneRegisters) {
  constexpr std::uint32_t kCtrlAlt = hk::MOD_CONTROL | hk::MOD_ALT;
  fake.hotKeys.takenElsewhere = {{kCtrlAlt, 'H'}, {kCtrlAlt, 'K'}};
  fake.files.AddFile(std::string(testing::kProgramFolder) + "deutsch.lng",
                     "[Header]\nLanguage=Deutsch\n[Other]\nHotKeyInUse=belegt\n");
  TfrmMain& form = Start();
  EXPECT_TRUE(form.lblTrayIconManagerInUse.Visible());
  EXPECT_EQ(form.lblTrayIconManagerInUse.Caption(), "in use by another program");
  EXPECT_FALSE(form.lblShowTrayMenuInUse.Visible());

  form.cbbxLanguage.SetItemIndex(0);
  EXPECT_EQ(form.lblTrayIconManagerInUse.Caption(), "belegt");

  constexpr TShortCut kCtrlAltK = 49227;
  constexpr TShortCut kCtrlAltJ = 49226;
  for (const auto& [hotKey, marked] : {std::pair{kCtrlAltK, true}, std::pair{kCtrlAltJ, false}}) {
    form.hkTrayIconManager.SetHotKey(hotKey);
    form.hkTrayIconManagerSetHotKey();
    EXPECT_EQ(form.lblTrayIconManagerInUse.Visible(), marked) << hotKey;
  }
  EXPECT_TRUE(HotKeyOf(form.hkMain, MainHotKey::ShowMainWindow).Enabled());
  EXPECT_TRUE(fake.hotKeys.IsRegistered(kCtrlAlt, 'J'));
}

// The editors always show the combinations in force: modifiers without a
// key (typed, or left when a global hot key took the key) change nothing.
TEST_F(MainFormTest, TheHotKeyEditorsShowTheCombinationsInForce) {
  constexpr TShortCut kCtrlAlt = scut::scCtrl | scut::scAlt;
  constexpr TShortCut kCtrlAltJ = 49226;
  TfrmMain& form = Start();
  TQvHotKey& show = HotKeyOf(form.hkMain, MainHotKey::ShowMainWindow);
  form.hkTrayIconManager.SetHotKey(kCtrlAltJ);
  form.hkTrayIconManagerSetHotKey();
  ASSERT_EQ(show.HotKey(), kCtrlAltJ);

  // Released after Ctrl+Alt alone: the editor goes back to the key in force.
  for (THotKeyEx* editor : {&form.hkTrayIconManager, &form.hkShowTrayMenu}) {
    const TShortCut before = editor->HotKey();
    editor->SetHotKey(kCtrlAlt);
    std::uint16_t key = vk::VK_MENU;
    editor->KeyUp(msg::WM_KEYUP, key, {});
    EXPECT_EQ(editor->HotKey(), before);
  }
  EXPECT_EQ(show.HotKey(), kCtrlAltJ);
  EXPECT_TRUE(fake.hotKeys.IsRegistered(hk::MOD_CONTROL | hk::MOD_ALT, 'J'));

  // The hot key itself, pressed while the editor held Ctrl+Alt.
  form.hkTrayIconManager.SetHotKey(kCtrlAlt);
  show.DoHotKey();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.hkTrayIconManager.HotKey(), kCtrlAltJ);
}

// Errors of handlers that run outside any component's boundary reach the
// application's box.
TEST_F(MainFormTest, ErrorsOfTimersAndMessageWindowsWithoutOwnerReachTheBox) {
  TfrmMain& form = Start();
  // The list's dead-owner sweep: its event handler fails.
  const WindowHandle owner = fake.AddProgramWindow("MAIL.EXE");
  form.Running().TrayIconList->HandleNotification(
      fake::MakeNotifyRecord(nim::NIM_ADD, owner, 1, 0x300, u"Mail"));
  form.Running().TrayIconList->OwnedTrayIconAfterDelete = [](TQvOwnedTrayIconList&, int) {
    throw std::runtime_error("sweep failed");
  };
  fake.windows.DestroyWindow(owner);
  fake.timers.Advance(form.Running().TrayIconList->RemoveDeadInterval());
  // An icon's mouse handler fails.
  TQvtrayIcon icon(fake, "tip", 0, 0, 99);
  icon.OnMouseDown = [](TQvtrayIcon&, TMouseButton) { throw std::runtime_error("click failed"); };
  fake.windows.SendMessage(icon.Handle(), TrayCallbackMessage, 99, msg::WM_LBUTTONDOWN);
  EXPECT_EQ(errors, (std::vector<std::string>{"sweep failed", "click failed"}));
}

TEST_F(MainFormTest, ACapturedIconReachesTheGridAndOnceHiddenTheTrayMenu) {
  TfrmMain& form = Start();
  ASSERT_NE(form.Running().TrayGrid, nullptr);
  const int fixedRows = form.Running().TrayGrid->FixedRows();
  const WindowHandle owner = fake.AddProgramWindow("MAIL.EXE");
  const WindowHandle other = fake.AddProgramWindow("CLOCK.EXE");
  form.Running().TrayIconList->HandleNotification(
      fake::MakeNotifyRecord(nim::NIM_ADD, owner, 3, 0x300, u"Mail"));
  form.Running().TrayIconList->HandleNotification(
      fake::MakeNotifyRecord(nim::NIM_ADD, other, 1, 0x301, u"Clock"));
  EXPECT_EQ(form.Running().TrayGrid->RowCount(), fixedRows + 2);
  EXPECT_EQ(form.btnRestoreIcons.Action(), &form.Running().IconCommands->aRestoreIcons);

  form.Running().TrayIconList->Items(0).SetHidden(true);
  form.ppmnTray.Popup(0, 0);
  ASSERT_EQ(form.ppmnTray.Items().Count(), 4u);  // the icon, then the fixed items
  EXPECT_EQ(form.ppmnTray.Items().Items(3).Action(), &form.aExit);

  fake.windows.DestroyWindow(owner);
  fake.timers.Advance(form.Running().TrayIconList->RemoveDeadInterval());
  EXPECT_EQ(form.Running().TrayGrid->RowCount(), fixedRows + 1);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace corvelle
