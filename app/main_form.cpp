/*
 * Builds the main window and routes its events. The constructor creates every control by name so
 * the form owns it, fills in ranges, captions, the tray menu and the global hot keys, and only
 * then wires the handlers. Everything that exists only while the program runs (tray icons, grid,
 * language manager, autostart, icon commands) lives in running_; it is set up in FormCreate and
 * torn down before the window handle goes. Each of those parts may be absent, so every use checks
 * it first. WndProc catches the taskbar's restart, control-window creation, session end, size
 * limits and DPI changes, and turns minimize and close into hiding.
 */
#include "app/main_form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/main_hot_keys.h"
#include "app/settings.h"
#include "support/utils.h"
#include "support/wnd_utils.h"

namespace corvelle {
namespace {

// With a yes/no box, the second button is "No", so Enter or a stray click answered at once does
// not end the program.
constexpr std::uint32_t kExitBoxFlags = mb::MB_YESNO | mb::MB_ICONQUESTION | mb::MB_DEFBUTTON2;

}  // namespace

// Each Create call makes a control owned by the form under the given name. running_ is built last
// and receives the form itself, the platform and the menu system.
TfrmMain::TfrmMain(Platform& platform, IMenuSystem& menus)
    : TForm("TfrmMain"),
      pgctrlMain(Create<TPageControl>("pgctrlMain")),
      tsTrayIconManager(Create<TTabSheet>("tsTrayIconManager")),
      tsOptions(Create<TTabSheet>("tsOptions")),
      btnRestoreIcons(Create<TButton>("btnRestoreIcons")),
      lblLanguage(Create<TLabel>("lblLanguage")),
      cbbxLanguage(Create<TComboBox>("cbbxLanguage")),
      chbxHideTrayIcon(Create<TCheckBox>("chbxHideTrayIcon")),
      chbxNotLoadAtStartup(Create<TCheckBox>("chbxNotLoadAtStartup")),
      chbxStayOnTop(Create<TCheckBox>("chbxStayOnTop")),
      lblTrayIconManager(Create<TLabel>("lblTrayIconManager")),
      hkTrayIconManager(Create<THotKeyEx>("hkTrayIconManager")),
      lblShowTrayMenu(Create<TLabel>("lblShowTrayMenu")),
      hkShowTrayMenu(Create<THotKeyEx>("hkShowTrayMenu")),
      lblTrayIconManagerInUse(Create<TLabel>("lblTrayIconManagerInUse")),
      lblShowTrayMenuInUse(Create<TLabel>("lblShowTrayMenuInUse")),
      grbxTrayIconList(Create<TGroupBox>("grbxTrayIconList")),
      lblInactiveInterval(Create<TLabel>("lblInactiveInterval")),
      edInactiveInterval(Create<TSpinEdit>("edInactiveInterval")),
      chbxAddToBegin(Create<TCheckBox>("chbxAddToBegin")),
      chbxReverIconsMenu(Create<TCheckBox>("chbxReverIconsMenu")),
      chbxShowNameOfExecutable(Create<TCheckBox>("chbxShowNameOfExecutable")),
      chbxHideLongTimeNotUsed(Create<TCheckBox>("chbxHideLongTimeNotUsed")),
      lblRecentlyUsedInterval(Create<TLabel>("lblRecentlyUsedInterval")),
      edRecentlyUsedInterval(Create<TSpinEdit>("edRecentlyUsedInterval")),
      grbxOther(Create<TGroupBox>("grbxOther")),
      lblTaskbar(Create<TLabel>("lblTaskbar")),
      trbrTaskbar(Create<TTrackBar>("trbrTaskbar")),
      lblMainWnd(Create<TLabel>("lblMainWnd")),
      trbrMainWnd(Create<TTrackBar>("trbrMainWnd")),
      lblCorvelleShadow(Create<TLabel>("lblCorvelleShadow")),
      lblCorvelle(Create<TLabel>("lblCorvelle")),
      lblVersionShadow(Create<TLabel>("lblVersionShadow")),
      lblVersion(Create<TLabel>("lblVersion")),
      lblHomepageCaption(Create<TLabel>("lblHomepageCaption")),
      lblHomepage(Create<TQvURLLabel>("lblHomepage", platform)),
      lblSupportCaption(Create<TLabel>("lblSupportCaption")),
      lblSupport(Create<TQvURLLabel>("lblSupport", platform)),
      lblDesignCaption(Create<TLabel>("lblDesignCaption")),
      lblDesign(Create<TQvURLLabel>("lblDesign", platform)),
      btnHelp(Create<TButton>("btnHelp")),
      btnExit(Create<TButton>("btnExit")),
      btnStayOnTop(Create<TSpeedButton>("btnStayOnTop")),
      aExit(Create<TAction>("aExit")),
      aShowMainWindow(Create<TAction>("aShowMainWindow")),
      aHelp(Create<TAction>("aHelp")),
      aStayOnTop(Create<TAction>("aStayOnTop")),
      tmrTaskbarRestarted(Create<TTimer>("tmrTaskbarRestarted", platform.timers, 5000, false)),
      tmrSetAutoStart(Create<TTimer>("tmrSetAutoStart", platform.timers, 30000, true)),
      hkMain(Create<TQvHotKeys>("hkMain", platform)),
      ppmnTray(Create<TPopupMenu>("ppmnTray")),
      itmSeparator(Create<TMenuItem>("itmSeparator")),
      itmShowMainWindow(Create<TMenuItem>("itmShowMainWindow")),
      itmExit(Create<TMenuItem>("itmExit")),
      platform_(platform),
      running_(*this, platform, menus) {
  BuildControls();
  WireHandlers();
}

TfrmMain::~TfrmMain() {
  // Torn down first, while the window handle and every control it may reach still exist.
  FormDestroy();
  // The controls' handlers and the window reach the members; they go first.
  DestroyHandle();
}

// Gives the controls their layout, ranges, starting values and captions, and fills the tray menu
// and the hot key list. No handler is attached at this point.
void TfrmMain::BuildControls() {
  LayOutMainForm(*this);

  // Ranges and initial values; the handlers are not wired yet, so nothing runs.
  edInactiveInterval.SetRange(InactiveIntervalMin, InactiveIntervalMax, 500);
  edInactiveInterval.SetValue(2000);
  edRecentlyUsedInterval.SetRange(RecentlyUsedIntervalMin, RecentlyUsedIntervalMax, 1);
  edRecentlyUsedInterval.SetValue(1);
  // Both transparency bars step by 10 and start at the top of their range.
  for (TTrackBar* bar : {&trbrTaskbar, &trbrMainWnd}) {
    bar->SetRange(TransparencyMin, TransparencyMax, 10);
    bar->SetPosition(TransparencyMax);
  }
  hkTrayIconManager.SetHotKey(DefaultShowMainWindowHotKey);
  hkShowTrayMenu.SetHotKey(DefaultMinimizeToTrayHotKey);

  // Commands.
  aExit.SetCaption("E&xit");
  aExit.SetHint("Exit");
  aShowMainWindow.SetCaption("Show/Hide");
  aShowMainWindow.SetHint("Show All Icons");
  aHelp.SetCaption("&Help");
  aStayOnTop.SetHint("Stay on top");
  aStayOnTop.SetImageIndex(StayOnTopOffImage);
  btnHelp.SetAction(&aHelp);
  btnExit.SetAction(&aExit);
  btnStayOnTop.SetAction(&aStayOnTop);
  btnStayOnTop.SetHint("Stay on top");

  // The tray menu's fixed items; the hidden icons are put above them.
  itmSeparator.SetCaption("-");
  itmShowMainWindow.SetAction(&aShowMainWindow);
  itmExit.SetAction(&aExit);
  // Exit becomes the tray menu's default item.
  itmExit.Default = true;
  // The program draws the tray menu itself, and the framework adds no accelerator letters of its
  // own to the captions.
  ppmnTray.OwnerDraw = true;
  ppmnTray.AutoHotkeys = false;
  // Added in this order (separator, Show/Hide, Exit), so the hidden icons put above the separator
  // end up at the top of the menu.
  ppmnTray.Items().Add(itmSeparator);
  ppmnTray.Items().Add(itmShowMainWindow);
  ppmnTray.Items().Add(itmExit);

  // The global hot keys, registered from the start.
  // In the order of MainHotKey.
  for (TShortCut shortCut :
       {DefaultShowMainWindowHotKey, DefaultShowTrayMenuHotKey, DefaultMinimizeToTrayHotKey}) {
    // Each Add appends, so the three entries take positions 0, 1 and 2 in the order MainHotKey
    // gives them, and HotKeyOf in WireHandlers finds them there.
    TQvHotKey& item = hkMain.HotKeys().Add();
    item.SetHotKey(shortCut);
    item.SetEnabled(true);
  }
}

void TfrmMain::WireHandlers() {
  // Turns a member function without arguments into a handler that ignores its sender, so most
  // controls can share one adapter.
  auto run = [this](void (TfrmMain::*handler)()) {
    return [this, handler](TComponent&) { (this->*handler)(); };
  };
  OnKeyDown = [this](TComponent&, std::uint16_t& key, TShiftState shift) {
    FormKeyDown(key, shift);
  };
  OnShow = run(&TfrmMain::FormShow);
  OnResize = run(&TfrmMain::FormResize);
  pgctrlMain.OnChange = run(&TfrmMain::pgctrlMainChange);
  cbbxLanguage.OnChange = run(&TfrmMain::cbbxLanguageChange);
  chbxHideTrayIcon.OnClick = run(&TfrmMain::chbxHideTrayIconClick);
  chbxNotLoadAtStartup.OnClick = run(&TfrmMain::chbxNotLoadAtStartupClick);
  chbxStayOnTop.OnClick = run(&TfrmMain::chbxStayOnTopClick);
  edInactiveInterval.OnChange = run(&TfrmMain::edInactiveIntervalChange);
  hkTrayIconManager.OnSetHotKey = run(&TfrmMain::hkTrayIconManagerSetHotKey);
  hkShowTrayMenu.OnSetHotKey = run(&TfrmMain::hkShowTrayMenuSetHotKey);
  chbxAddToBegin.OnClick = run(&TfrmMain::chbxAddToBeginClick);
  chbxShowNameOfExecutable.OnClick = run(&TfrmMain::chbxShowNameOfExecutableClick);
  chbxHideLongTimeNotUsed.OnClick = run(&TfrmMain::chbxHideLongTimeNotUsedClick);
  edRecentlyUsedInterval.OnChange = run(&TfrmMain::edRecentlyUsedIntervalChange);
  trbrTaskbar.OnChange = run(&TfrmMain::trbrTaskbarChange);
  trbrMainWnd.OnChange = run(&TfrmMain::trbrMainWndChange);
  aExit.OnExecute = run(&TfrmMain::aExitExecute);
  aShowMainWindow.OnExecute = run(&TfrmMain::aShowMainWindowExecute);
  aHelp.OnExecute = run(&TfrmMain::aHelpExecute);
  aStayOnTop.OnExecute = run(&TfrmMain::aStayOnTopExecute);
  tmrTaskbarRestarted.SetOnTimer([this] { tmrTaskbarRestartedTimer(); });
  tmrSetAutoStart.SetOnTimer([this] { tmrSetAutoStartTimer(); });
  // The handler names carry the hot key's position: 0 shows or hides the window, 1 opens the tray
  // menu, 2 sends the front window to the tray.
  HotKeyOf(hkMain, MainHotKey::ShowMainWindow).OnHotKey = [this](TQvHotKey&) {
    hkMainHotKeys0HotKey();
  };
  HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).OnHotKey = [this](TQvHotKey&) {
    hkMainHotKeys1HotKey();
  };
  HotKeyOf(hkMain, MainHotKey::MinimizeToTray).OnHotKey = [this](TQvHotKey&) {
    hkMainHotKeys2HotKey();
  };
}

// ---- Creation and destruction ----

void TfrmMain::FormCreate() { running_.SetUp(); }

void TfrmMain::FormDestroy() { running_.TearDown(); }

void TfrmMain::PrepareWindow() {
  TApplication* application = Application();
  // Without an application object, the fixed title "Corvelle" is used for the caption and the two
  // title labels.
  const std::string title = application != nullptr ? application->Title : std::string("Corvelle");
  SetCaption(title);
  lblCorvelle.SetCaption(title);
  lblCorvelleShadow.SetCaption(title);
  lblVersion.SetCaption(VersionText);
  lblVersionShadow.SetCaption(VersionText);
  for (TQvURLLabel* label : {&lblHomepage, &lblSupport, &lblDesign}) {
    label->SetFontColor(LinkLabelColor);
  }
  if (application != nullptr) {
    application->SetIcon(Icon);
    // The application window stays a tool window: no taskbar button.
    if (const WindowHandle window = application->Handle; window != 0) {
      const auto exStyle =
          static_cast<std::uint32_t>(platform_.windows.GetWindowLong(window, wnd::GWL_EXSTYLE));
      // The new extended style is WS_EX_TOOLWINDOW plus WS_EX_APPWINDOW only when the old style
      // had it; every other extended bit of the old style is dropped.
      platform_.windows.SetWindowLong(
          window, wnd::GWL_EXSTYLE,
          static_cast<std::int32_t>(wnd::WS_EX_TOOLWINDOW | (exStyle & wnd::WS_EX_APPWINDOW)));
    }
  }
  // Transparency needs layered windows, so both bars are disabled where the system lacks them.
  const bool layering = IsLayeringAvailable(platform_);
  trbrTaskbar.SetEnabled(layering);
  trbrMainWnd.SetEnabled(layering);
  pgctrlMain.SetActivePageIndex(0);
}

void TfrmMain::ConnectIconCommands(TIconCommands& commands) {
  // The restore button runs the icon commands' own action, and the stay-on-top button takes its
  // picture from their image list.
  btnRestoreIcons.SetAction(&commands.aRestoreIcons);
  aStayOnTop.SetImageIndex(StayOnTopOffImage);
  btnStayOnTop.SetGlyph(&commands.ilCheckIcons, StayOnTopOffImage);
}

void TfrmMain::ListLanguages(const TQvLangManager& languages) {
  for (std::size_t i = 0; i < languages.Count(); ++i) {
    // Each language's object travels with its entry; ShowBuiltInLanguage reads it back as a
    // THeader.
    cbbxLanguage.Items().Add(languages.Strings(i), languages.Objects(i));
  }
}

void TfrmMain::ShowBuiltInLanguage() {
  // Does nothing once the user has chosen a language or an entry is already selected. Otherwise
  // the entry whose header names BuiltInLanguageFile, compared without regard to case, is
  // selected.
  if (languageChosen_ || cbbxLanguage.ItemIndex() >= 0) return;
  const TStringList& items = cbbxLanguage.Items();
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const auto* header = dynamic_cast<const THeader*>(items.Objects(i));
    if (header == nullptr ||
        !platform_.system.AnsiSameText(header->FileName, BuiltInLanguageFile)) {
      continue;
    }
    // Shown, not chosen: the box's handler would load the file.
    TNotifyHandler handler = std::exchange(cbbxLanguage.OnChange, nullptr);
    cbbxLanguage.SetItemIndex(static_cast<int>(i));
    // The handler goes back at once, so the user's later choices load their file as usual.
    cbbxLanguage.OnChange = std::move(handler);
    return;
  }
}

void TfrmMain::UpdateIconActions() {
  // Does nothing until the icon commands exist.
  if (running_.IconCommands) running_.IconCommands->UpdateIconActions();
}

// ---- The window ----

std::optional<LResult> TfrmMain::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  // The taskbar's restart message is registered at run time, so it cannot be a case label; 0 means
  // it is not known and is never matched.
  if (running_.TaskbarCreatedMessage != 0 && message == running_.TaskbarCreatedMessage) {
    TaskbarCreated();
    return std::nullopt;
  }
  switch (message) {
    // Returning 0 marks the message handled; std::nullopt leaves it to the default handling.
    case RunningState::CreateControlWindowsMessage: running_.CreateControlWindows(); return 0;
    // Settings are saved, and the default handling still answers whether the session may end.
    case msg::WM_QUERYENDSESSION: SaveSettings(); return std::nullopt;
    case msg::WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
      if (info == nullptr) return std::nullopt;
      // The smallest size depends on the DPI; the largest also depends on the screen height.
      const TPoint least = MainFormMinSize(Dpi());
      const TPoint most =
          MainFormMaxSize(Dpi(), platform_.system.GetSystemMetrics(wnd::SM_CYSCREEN));
      info->minTrackSize[0] = least.x;
      info->minTrackSize[1] = least.y;
      info->maxTrackSize[0] = most.x;
      info->maxTrackSize[1] = most.y;
      return std::nullopt;
    }
    case msg::WM_DPICHANGED: {
      // The new DPI in the low word (the high word repeats it for Y), the
      // place the system suggests for it behind lParam.
      const int dpi = static_cast<int>(wParam & 0xFFFF);
      const auto* rect = reinterpret_cast<const WinRect*>(lParam);
      std::optional<TRect> suggested;
      if (rect != nullptr) suggested = TRect{rect->left, rect->top, rect->right, rect->bottom};
      ChangeDpi(dpi, suggested);
      return std::nullopt;
    }
    case msg::WM_SYSCOMMAND:
      // Returning 0 stops the default handling, so the window hides instead of minimizing or
      // closing; the program keeps running.
      if (wParam == wnd::SC_MINIMIZE || wParam == wnd::SC_CLOSE) {
        HideMainWindow();
        return 0;
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

void TfrmMain::TaskbarCreated() {
  // The new taskbar knows none of the windows sent to the tray.
  if (running_.TrayedWindowIcons) running_.TrayedWindowIcons->AddIconsAgain();
  // The autostart entry is written again and the taskbar's transparency applied again, because the
  // new taskbar window starts without either.
  if (running_.Autostart) running_.Autostart->SetAutoStart(true);
  if (trbrTaskbar.Enabled()) trbrTaskbarChange();
  // The program's own icon comes back later, when this timer fires.
  tmrTaskbarRestarted.SetEnabled(true);
}

void TfrmMain::FormKeyDown(std::uint16_t& key, TShiftState shift) {
  const bool modifiers = shift.Contains(TShiftStateElement::ssShift) ||
                         shift.Contains(TShiftStateElement::ssCtrl) ||
                         shift.Contains(TShiftStateElement::ssAlt);
  // Only a bare Escape counts; with Shift, Ctrl or Alt held, the key is left alone.
  if (key != vk::VK_ESCAPE || modifiers) return;
  // Posted rather than handled here, so it runs through WndProc's SC_MINIMIZE case and the window
  // hides.
  platform_.windows.PostMessage(Handle(), msg::WM_SYSCOMMAND, wnd::SC_MINIMIZE, 0);
}

void TfrmMain::FormShow() { FitGridColumn(); }

void TfrmMain::FormResize() {
  ArrangeMainForm(*this);
  FitGridColumn();
}

void TfrmMain::ChangeDpi(int dpi, std::optional<TRect> suggested) {
  // A DPI of zero or below is ignored and the window stays as it is.
  if (dpi <= 0) return;
  SetDpi(dpi);
  // Without a suggestion the window keeps its place and takes the size the
  // new DPI gives it.
  const TRect place = MainFormPlace(
      suggested.value_or(TRect{Left(), Top(), Left() + Width(), Top() + Height()}), dpi);
  SetBounds(place.left, place.top, place.Width(), place.Height());
  ArrangeMainForm(*this);
  FitGridColumn();
}

void TfrmMain::FitGridColumn() {
  TQvTrayGrid* grid = running_.TrayGrid;
  if (grid == nullptr) return;
  // Room for the scroll bar whether it shows or not: with more rows than
  // fit, titles are not covered and their tips still appear.
  const int beside = grid->Width() - DesignToPixels(GridFrame + GridScrollBar, Dpi());
  grid->SetColWidth(std::max(0, std::min(grid->ClientSize().x, beside)));
}

void TfrmMain::pgctrlMainChange() {
  // The grid takes the keys on the list page: the framework has no focus of
  // its own to move, the grid's window gets it when the page is shown.
}

std::string TfrmMain::Translate(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  // Without a language manager, the built-in text given by the caller is returned.
  if (!running_.LangManager) return std::string(defaultValue);
  return running_.LangManager->GetString(section, key, defaultValue);
}

// ---- Showing and hiding ----

void TfrmMain::HideMainWindow() {
  // Each hiding goes back to the first page, so the window always reopens there.
  pgctrlMain.SetActivePageIndex(0);
  Hide();
}

void TfrmMain::ShowAndActivate() {
  // The hot keys in force are brought up to date before the window becomes visible.
  ShowHotKeysInForce();
  Show();
  platform_.windows.SetForegroundWindow(Handle());
}

void TfrmMain::aShowMainWindowExecute() {
  if (Visible()) {
    HideMainWindow();
    return;
  }
  ShowAndActivate();
}

void TfrmMain::ToggleMainWindow() {
  // A window behind another one is brought forward, not hidden.
  if (Visible() && platform_.windows.GetForegroundWindow() == Handle()) {
    HideMainWindow();
    return;
  }
  ShowAndActivate();
}

void TfrmMain::TrayIconDblClick(TMouseButton button) {
  // Only a left double-click opens the window.
  if (button != TMouseButton::mbLeft) return;
  ShowAndActivate();
}

// ---- Hot keys ----

void TfrmMain::hkMainHotKeys0HotKey() {
  ShowHotKeysInForce();
  ToggleMainWindow();
}

void TfrmMain::hkMainHotKeys1HotKey() {
  ShowHotKeysInForce();
  if (running_.TrayMenuItems) running_.TrayMenuItems->ShowTrayMenuHotKey();
}

void TfrmMain::hkMainHotKeys2HotKey() {
  ShowHotKeysInForce();
  // Works on the root owner of the front window, so a dialog's top-level owner is sent to the tray
  // with it.
  MinimizeWindowToTray(GetRootOwner(platform_, platform_.windows.GetForegroundWindow()));
}

// ---- Windows sent to the tray ----

WindowHandle TfrmMain::ApplicationWindow() {
  TApplication* application = Application();
  // Returns 0 when there is no application object.
  return application != nullptr ? application->PopupList().Window() : 0;
}

void TfrmMain::MinimizeWindowToTray(WindowHandle window) {
  // No window in front, one of the program's own, or the taskbar or the
  // desktop: nothing to hide.
  if (window == 0 || window == Handle() || window == ApplicationWindow()) return;
  // The root owner of the main window is the application's hidden window.
  if (const TApplication* application = Application();
      application != nullptr && window == application->Handle) {
    return;
  }
  // Windows that belong to this process are never sent to the tray.
  if (platform_.windows.GetWindowThreadProcessId(window) ==
      platform_.system.GetCurrentProcessId()) {
    return;
  }
  if (IsShellWindow(platform_.windows, window)) return;
  if (!running_.TrayedWindowIcons) return;
  running_.TrayedWindowIcons->MinimizeWindowToTray(window);
}

void TfrmMain::RestoreTrayedWindow(TQvtrayIcon& icon) {
  if (running_.TrayedWindowIcons) running_.TrayedWindowIcons->RestoreTrayedWindow(icon);
}

// ---- Timers ----

void TfrmMain::tmrTaskbarRestartedTimer() {
  // Switched off first, so each restart of the taskbar shows the icon only once. Nothing is shown
  // when the user hides the program's own icon.
  tmrTaskbarRestarted.SetEnabled(false);
  if (chbxHideTrayIcon.Checked() || !running_.OwnTrayIcon) return;
  running_.OwnTrayIcon->ShowIcon();
  if (OnOwnIconShown) OnOwnIconShown();
}

void TfrmMain::tmrSetAutoStartTimer() {
  // The autostart entry is written only when the user has not opted out of loading at startup.
  if (running_.Autostart && !chbxNotLoadAtStartup.Checked()) running_.Autostart->WriteEntry();
}

void TfrmMain::aHelpExecute() {
  TApplication* application = Application();
  if (application == nullptr) return;
  // The help engine blocks on an error box for a missing file: the page
  // beside the program stands in for it then.
  if (platform_.files.FileExists(application->HelpFile)) {
    // With the help file present, its finder opens; the page beside the program is tried only when
    // the file is missing.
    application->HelpCommand(mb::HELP_FINDER, 0);
    return;
  }
  const std::string page =
      JoinPath(ExtractFilePath(platform_.system.ExecutablePath()), HelpPageName);
  if (platform_.files.FileExists(page) &&
      platform_.shell.ShellExecute(Handle(), "open", page, {}, {}, wnd::SW_SHOWNORMAL)) {
    return;
  }
  // No program opens the page (a system without a browser), or it is gone:
  // the user learns where the help is rather than seeing nothing happen.
  const std::string text =
      Translate("Other", "HelpNotOpened", "The help cannot be opened here. It is the page") +
      "\n\n" + page;
  platform_.dialogs.MessageBox(Handle(), text, "Corvelle", mb::MB_OK | mb::MB_ICONEXCLAMATION);
}

void TfrmMain::aExitExecute() {
  const std::string text = Translate("Other", "ConfirmExit", "Do you want exit?");
  const int answer = platform_.dialogs.MessageBox(Handle(), text, "Corvelle", kExitBoxFlags);
  // The box ran a modal loop: the application is looked up again.
  if (answer != mb::IDYES) return;
  // Application() is called again after the box returns instead of reusing an earlier pointer.
  if (TApplication* application = Application()) application->Terminate();
}

// ---- The list's events ----

void TfrmMain::OwnedTrayIconAfterDelete(int index) {
  (void)index;
  // The grid recounts its rows from the list, and the icon commands are then refreshed for the new
  // current row.
  if (running_.TrayGrid != nullptr) running_.TrayGrid->UpdateRowCount();
  UpdateIconActions();
}

}  // namespace corvelle
