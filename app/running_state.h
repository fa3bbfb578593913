#pragma once
// What the main window runs while the program runs: the captured-icon list
// and its grid, the own tray icon, the autostart entry, the language
// manager, the hook link, the icon commands, the tray menu and the windows
// sent to the tray. One owner makes them in one order and puts everything
// back in the reverse order when the window goes.
//
// The window's own part of the set-up (its titles, its language list, its
// settings) is the window's; the set-up calls it at its place in the order.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/hook_link.h"
#include "app/icon_commands.h"
#include "app/tray_menu.h"
#include "app/trayed_windows.h"
#include "platform/platform.h"
#include "support/autostart.h"
#include "support/lang_manager.h"
#include "tray/owned_tray_icon_list.h"
#include "tray/tray_icon.h"
#include "ui/tray_grid.h"

namespace corvelle {

class TfrmMain;

class RunningState {
 public:
  // `menus` is the system's side of the tray menu.
  RunningState(TfrmMain& form, Platform& platform, IMenuSystem& menus);
  ~RunningState();
  RunningState(const RunningState&) = delete;
  RunningState& operator=(const RunningState&) = delete;

  // Makes the window itself and everything below, in order: the trayed
  // windows, the list, the own icon, the grid, the hook link, the icon
  // commands, the tray menu, the language manager, the settings; then loads
  // the hook, asks running programs for their icons, releases a waiting
  // starter, starts the own icon's timer and posts the making of the
  // controls' windows. An error ends the set-up at its step and is thrown
  // once the autostart value has followed the option, which it does
  // whatever happened.
  void SetUp();
  // Puts back what the set-up changed, the last made first: the hook off,
  // the settings and then the autostart value written, the parts let go of
  // the list, the captured icons shown again, the own icon taken away, the
  // trayed windows restored; then the parts are freed. Each step in its own
  // guard, so that a refused registry write does not keep the hidden icons
  // and windows from coming back. Does nothing before SetUp or a second
  // time.
  void TearDown() noexcept;

  // Posted to the main window after the set-up: the windows of its controls
  // are made a few at a time, while the message loop runs, instead of all
  // before the program is ready. Showing the window makes the rest at once.
  static constexpr std::uint32_t CreateControlWindowsMessage = msg::WM_USER + 2;
  void CreateControlWindows();

  std::unique_ptr<TQvOwnedTrayIconListEx> TrayIconList;
  std::unique_ptr<TQvtrayIcon> OwnTrayIcon;
  std::unique_ptr<TWinAutostart> Autostart;
  std::unique_ptr<TQvLangManager> LangManager;
  std::unique_ptr<TTrayedWindows> TrayedWindowIcons;
  std::unique_ptr<HookLink> HookLibrary;
  // Owned by the window, made by the set-up.
  TQvTrayGrid* TrayGrid = nullptr;
  // The icon commands with their actions, image list and the grid's menu.
  std::unique_ptr<TIconCommands> IconCommands;
  // The tray menu's icon items, their clicks and the ways it opens;
  // MenuShowing is its.
  std::unique_ptr<TrayMenu> TrayMenuItems;
  // "TaskbarCreated", which the taskbar broadcasts when it starts again.
  std::uint32_t TaskbarCreatedMessage = 0;

 private:
  void SetUpParts();
  void CreateTrayIconList();
  void CreateOwnTrayIcon();
  void CreateTrayMenu();

  TfrmMain& form_;
  Platform& platform_;
  IMenuSystem& menus_;
  // Held for the life of the process, as a starter may still be opening it.
  std::unique_ptr<IEvent> startEvent_;
  // How far CreateControlWindows has come through the controls, parents
  // first.
  std::size_t controlWindowsVisited_ = 0;
  bool setUp_ = false;
  bool tornDown_ = false;
};

}  // namespace corvelle
