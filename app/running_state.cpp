#include "app/running_state.h"

#include <exception>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/main_hot_keys.h"
#include "app/main_form_layout.h"
#include "app/program.h"
#include "support/utils.h"

namespace corvelle {
namespace {

constexpr char kTaskbarCreated[] = "TaskbarCreated";
// A few windows take a millisecond or two: programs whose reports wait for
// the window thread meanwhile hardly notice.
constexpr int kControlWindowsPerPost = 4;

// The form's controls in the order TControl::CreatePeers makes their
// windows: parents first, children in their order.
void CollectControls(TControl& parent, std::vector<TControl*>& controls) {
  for (TControl* child : parent.Controls()) {
    controls.push_back(child);
    CollectControls(*child, controls);
  }
}

// An elevated Corvelle ("Run as administrator") would hear nothing from the
// programs of the user's own integrity: Windows drops their messages to it.
// Exactly what they must send is let through, to exactly the window that
// takes it: the hook's reports from every hooked program, 32-bit or 64-bit,
// to the list's window; the restarted taskbar's "TaskbarCreated" to the
// main window. The watchdog and the 64-bit helper are Corvelle's own
// children, at its integrity, and send nothing to its windows.
void AllowLowerIntegrityPeers(IWindows& windows, WindowHandle listWindow, WindowHandle mainWindow,
                              std::uint32_t taskbarCreated) {
  if (listWindow != 0) windows.AllowLowerIntegrityMessage(listWindow, msg::WM_COPYDATA);
  if (mainWindow != 0 && taskbarCreated != 0) {
    windows.AllowLowerIntegrityMessage(mainWindow, taskbarCreated);
  }
}

}  // namespace

RunningState::RunningState(TfrmMain& form, Platform& platform, IMenuSystem& menus)
    : form_(form), platform_(platform), menus_(menus) {}

RunningState::~RunningState() = default;

void RunningState::SetUp() {
  Autostart =
      std::make_unique<TWinAutostart>(platform_, AutostartAlias, AutostartParams,
                                      TAutoStartKind::askLocalMachine, TAutoStartKey::askRunOnce);
  // The window alone: the own icon, the menus and the hot keys need it now.
  if (IPeerFactory* factory = form_.PeerFactory(); factory != nullptr && form_.Peer() == nullptr) {
    form_.SetPeer(factory->CreatePeer(form_));
  }
  // Laid out for the DPI the window is shown at, before the settings place it.
  if (form_.Handle() != 0) form_.ChangeDpi(platform_.windows.GetDpiForWindow(form_.Handle()));

  std::exception_ptr error;
  try {
    SetUpParts();
  } catch (...) {
    error = std::current_exception();
  }
  // Whatever happened, the autostart value follows the option.
  try {
    Autostart->SetAutoStart(!form_.chbxNotLoadAtStartup.Checked());
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  setUp_ = true;
  if (error) std::rethrow_exception(error);
}

void RunningState::SetUpParts() {
  form_.PrepareWindow();
  TrayedWindowIcons = std::make_unique<TTrayedWindows>(platform_);
  TaskbarCreatedMessage = platform_.windows.RegisterWindowMessage(kTaskbarCreated);
  CreateTrayIconList();
  AllowLowerIntegrityPeers(platform_.windows, TrayIconList->Handle(), form_.Handle(),
                           TaskbarCreatedMessage);
  CreateOwnTrayIcon();
  TrayIconList->ExcludeIcon.IconID = OwnTrayIconID;
  TrayIconList->AutoSort = true;

  TrayGrid = &form_.Create<TQvTrayGrid>("TrayGrid", platform_, TrayIconList.get());
  PlaceTrayGrid(*TrayGrid, form_.tsTrayIconManager);
  TrayGrid->SetTitle("Name");
  TApplication* application = form_.Application();
  HookLibrary = std::make_unique<HookLink>(platform_, [application] {
    if (application != nullptr) application->Terminate();
  });
  IconCommands = std::make_unique<TIconCommands>(form_, platform_, *TrayGrid, TrayIconList.get(),
                                                 *HookLibrary);
  form_.ConnectIconCommands(*IconCommands);
  CreateTrayMenu();

  if (application != nullptr) {
    LangManager = std::make_unique<TQvLangManager>(*application);
    LangManager->SetLangDirectory(std::string(ExtractFilePath(platform_.system.ExecutablePath())));
    form_.ListLanguages(*LangManager);
  }

  try {
    form_.LoadSettings();
  } catch (const std::exception&) {
    // The settings read so far stay.
  }
  form_.ShowBuiltInLanguage();
  TrayIconList->AddNewIconToBegin = form_.chbxAddToBegin.Checked();
  TrayIconList->ShowExeName = form_.chbxShowNameOfExecutable.Checked();
  form_.UpdateHotKeyMarks();

  form_.UpdateIconActions();
  HookLibrary->LoadHookLibrary(TrayIconList->Handle());
  TrayIconList->QueueTaskbarBroadcast();  // icons that were there before the hook

  // Releases a "/start" process that waits for this one.
  startEvent_ = SignalStarted(platform_);

  form_.tmrTaskbarRestarted.SetEnabled(true);
  form_.pgctrlMainChange();
  if (form_.Handle() != 0) {
    platform_.windows.PostMessage(form_.Handle(), CreateControlWindowsMessage, 0, 0);
  }
}

void RunningState::CreateControlWindows() {
  IPeerFactory* factory = form_.PeerFactory();
  if (factory == nullptr || form_.Peer() == nullptr) return;
  // Walked again at every post: controls may have come or gone meanwhile.
  std::vector<TControl*> controls;
  CollectControls(form_, controls);
  for (int made = 0; made < kControlWindowsPerPost && controlWindowsVisited_ < controls.size();) {
    TControl& control = *controls[controlWindowsVisited_++];
    if (control.Peer() != nullptr) continue;
    if (control.Parent() == nullptr || control.Parent()->Peer() == nullptr) continue;
    control.SetPeer(factory->CreatePeer(control));
    ++made;
  }
  if (controlWindowsVisited_ < controls.size()) {
    platform_.windows.PostMessage(form_.Handle(), CreateControlWindowsMessage, 0, 0);
    return;
  }
  // Whatever a walk passed by while the tree changed.
  form_.CreatePeers();
}

void RunningState::CreateTrayIconList() {
  TrayIconList = std::make_unique<TQvOwnedTrayIconListEx>(platform_);
  TrayIconList->OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                              TQvOwnedTrayIconOper oper) {
    if (TrayMenuItems) TrayMenuItems->TrayIconListChanged(sender, index, oper);
  };
  TrayIconList->OwnedTrayIconAfterDelete = [this](TQvOwnedTrayIconList&, int index) {
    form_.OwnedTrayIconAfterDelete(index);
  };
  TrayIconList->ExcludeIcon.ExeName = platform_.system.ExecutablePath();
  // The pictures travel with the reports from now on, and the programs add
  // their icons again so that those captured without one get theirs.
  TrayIconList->IconCopyRefused = [this] {
    if (HookLibrary) HookLibrary->AskForIconPixels();
    if (TrayIconList) TrayIconList->QueueTaskbarBroadcast();
  };
}

void RunningState::CreateOwnTrayIcon() {
  OwnTrayIcon = std::make_unique<TQvtrayIcon>(platform_, form_.Caption(), form_.Icon,
                                              form_.Handle(), OwnTrayIconID);
  OwnTrayIcon->SetTip(form_.Caption());
  // The icon's window belongs to no component: its handlers run in the
  // form's guard, so that their errors reach the application's box.
  OwnTrayIcon->OnDblClick = [this](TQvtrayIcon&, TMouseButton button) {
    form_.Guarded([&] { form_.TrayIconDblClick(button); });
  };
  OwnTrayIcon->OnMouseUp = [this](TQvtrayIcon& sender, TMouseButton button) {
    form_.Guarded([&] {
      if (TrayMenuItems) TrayMenuItems->TrayIconMouseUp(sender, button);
    });
  };
  OwnTrayIcon->UseThread = true;
}

void RunningState::CreateTrayMenu() {
  TApplication* application = form_.Application();
  auto* popupList =
      application != nullptr ? dynamic_cast<TQvPopupList*>(&application->PopupList()) : nullptr;
  // Without the menu unit in place the menu keeps its fixed items only.
  if (popupList == nullptr) return;
  TrayMenuItems =
      std::make_unique<TrayMenu>(platform_, menus_, *popupList, form_.ppmnTray, form_.Handle());
  TrayMenuItems->TrayIconList = TrayIconList.get();
  TrayMenuItems->RevertIconsMenu = [this] { return form_.chbxReverIconsMenu.Checked(); };
  TrayMenuItems->UpdateRowCount = [this] {
    if (TrayGrid != nullptr) TrayGrid->UpdateRowCount();
  };
  TrayMenuItems->RedrawRow = [this](int index) {
    if (TrayGrid != nullptr) TrayGrid->RedrawRow(TrayGrid->FixedRows() + index);
  };
  TrayMenuItems->UpdateIconActions = [this] { form_.UpdateIconActions(); };
  TrayMenuItems->SetShowTrayMenuHotKeyEnabled = [this](bool enabled) {
    HotKeyOf(form_.hkMain, MainHotKey::ShowTrayMenu).SetEnabled(enabled);
    form_.UpdateHotKeyMarks();
  };
}

void RunningState::TearDown() noexcept {
  if (!setUp_ || tornDown_) return;
  tornDown_ = true;
  form_.Guarded([&] {
    if (HookLibrary) HookLibrary->UnloadHookLibrary();
  });
  form_.Guarded([&] { form_.SaveSettings(); });
  form_.Guarded([&] {
    if (!Autostart) return;
    Autostart->SetAutoStart(!form_.chbxNotLoadAtStartup.Checked());
    Autostart.reset();
  });
  Autostart.reset();
  form_.Guarded([&] {
    if (TrayGrid != nullptr) TrayGrid->SetTrayIconList(nullptr);
    if (IconCommands) IconCommands->SetTrayIconList(nullptr);
    if (TrayMenuItems) TrayMenuItems->TrayIconList = nullptr;
  });
  form_.Guarded([&] {
    if (!TrayIconList) return;
    TrayIconList->OwnedTrayIconChanged = nullptr;
    for (int i = 0; i < TrayIconList->Count(); ++i) TrayIconList->Items(i).UseThread = false;
    TrayIconList->ShowAllIcons();
  });
  form_.Guarded([&] { TrayIconList.reset(); });
  form_.Guarded([&] {
    if (!OwnTrayIcon) return;
    OwnTrayIcon->UseThread = false;
    OwnTrayIcon.reset();
  });
  form_.Guarded([&] {
    if (TrayedWindowIcons) TrayedWindowIcons->RestoreAll();
  });
  TrayedWindowIcons.reset();
  TrayMenuItems.reset();
  IconCommands.reset();
  HookLibrary.reset();
  LangManager.reset();
}

}  // namespace corvelle
