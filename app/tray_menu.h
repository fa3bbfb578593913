#pragma once
// The main window's side of the tray menu `ppmnTray`: the items of hidden
// icons, built before each popup and kept in step with the captured-icon
// list in between, their drawing, passing the hook's mouse messages to the
// icons, and the ways the menu is opened. The main window owns one TrayMenu
// and forwards the list's OwnedTrayIconChanged, the own icon's mouse-up and
// the "show tray menu" hot key to it; what the grid, the icon commands and
// the hot keys must do in turn comes back through the callbacks below.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "framework/menus.h"
#include "framework/timer.h"
#include "platform/platform.h"
#include "tray/owned_tray_icon_list.h"
#include "tray/tray_icon.h"
#include "ui/qv_menus.h"

namespace corvelle {

// Where the menu of hidden icons opens when the taskbar has no notification
// area of its own: the corner of the work area at the end of the taskbar
// where that area would be (right of a horizontal bar, below a vertical
// one). `taskbar` is the bar's rectangle; a missing or empty one (a hidden
// bar) is told by the edge that the work area leaves free, the bottom when
// none. `monitor` is the bar's monitor.
TPoint NotificationCorner(const std::optional<TRect>& taskbar, const MonitorArea& monitor);

class TrayMenu {
 public:
  // `ppmnTray` holds the main window's fixed items (the separator,
  // "Show/Hide", "E&xit"); icon items always go before them. Becomes
  // `popupList`'s OnMenuItemMouse and `ppmnTray`'s OnPopup; `mainWindow` is
  // brought to the foreground for the menu and gets WM_NULL after it.
  TrayMenu(Platform& platform, IMenuSystem& menus, TQvPopupList& popupList, TPopupMenu& ppmnTray,
           WindowHandle mainWindow);
  ~TrayMenu();
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // The captured-icon list; may be absent.
  TQvOwnedTrayIconList* TrayIconList = nullptr;
  // The "Revert icons menu" option (chbxReverIconsMenu): icons in reverse
  // list order. Unset reads as off.
  std::function<bool()> RevertIconsMenu;
  // The grid's UpdateRowCount; the grid's RedrawRow(FixedRows + index).
  std::function<void()> UpdateRowCount;
  std::function<void(int index)> RedrawRow;
  // The main window's UpdateIconActions.
  std::function<void()> UpdateIconActions;
  // Enabled of the "show tray menu" hot key, switched off while the timer
  // opens the menu.
  std::function<void(bool enabled)> SetShowTrayMenuHotKeyEnabled;

  // True while the menu is open from the own tray icon.
  bool MenuShowing = false;
  // 500 ms, off at start: opens the menu on the older Windows family.
  TTimer& tmrPopupTrayMenu() { return *tmrPopupTrayMenu_; }

  void ppmnTrayPopup();
  // The first item from the top that is a TQvMenuItem standing for `icon`.
  TMenuItem* FindTrayMenuItem(const TQvOwnedTrayIcon* icon) const;
  void DrawTrayMenuItem(TMenuItem& item, const TMenuDrawContext& context);
  void TrayMenuItemMouse(TQvPopupList& sender, TMenuItem* item, std::uint32_t msg);
  void TrayIconListChanged(TQvOwnedTrayIconList& sender, int index, TQvOwnedTrayIconOper oper);
  void TrayIconMouseUp(TQvtrayIcon& sender, TMouseButton button);
  void ShowTrayMenuAtTray();
  void tmrPopupTrayMenuTimer();
  // The "show tray menu" hot key: at once on the NT family, otherwise
  // through tmrPopupTrayMenu.
  void ShowTrayMenuHotKey();

 private:
  // The icon `item` stands for while it is still in the list.
  TQvOwnedTrayIcon* IconOf(const TMenuItem& item) const;
  static bool BelongsInMenu(TQvOwnedTrayIcon& icon);
  TQvMenuItem& CreateItem(TQvOwnedTrayIcon& icon);
  // Opens the menu at the cursor unless it is open from there already.
  void OpenAtCursor();
  // Opens the menu and posts WM_NULL to the main window afterwards, also
  // when opening fails.
  void Popup(int x, int y);

  Platform& platform_;
  IMenuSystem& menus_;
  TQvPopupList& popupList_;
  TPopupMenu& ppmnTray_;
  WindowHandle mainWindow_;
  std::unique_ptr<TTimer> tmrPopupTrayMenu_;
};

}  // namespace corvelle
