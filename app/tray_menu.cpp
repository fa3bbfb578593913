#include "app/tray_menu.h"

#include <exception>
#include <vector>

#include "framework/monitor_areas.h"
#include "support/utils.h"
#include "tray/owned_tray_icon.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kPopupTrayMenuMs = 500;

bool IsEmpty(const TRect& rect) { return rect.Width() <= 0 || rect.Height() <= 0; }

}  // namespace

TPoint NotificationCorner(const std::optional<TRect>& taskbar, const MonitorArea& monitor) {
  const auto rect = [](const ScreenRect& r) { return TRect{r.left, r.top, r.right, r.bottom}; };
  const TRect screen = rect(monitor.bounds);
  const TRect work = rect(monitor.workArea);
  enum class Edge { Bottom, Top, Left, Right };
  Edge edge = Edge::Bottom;
  if (taskbar && !IsEmpty(*taskbar)) {
    // A bar that can be seen says itself which edge it is on.
    const TRect& bar = *taskbar;
    if (bar.Width() >= bar.Height()) {
      edge = bar.top + bar.bottom < screen.top + screen.bottom ? Edge::Top : Edge::Bottom;
    } else {
      edge = bar.left + bar.right < screen.left + screen.right ? Edge::Left : Edge::Right;
    }
  } else if (work.top > screen.top) {
    edge = Edge::Top;
  } else if (work.left > screen.left) {
    edge = Edge::Left;
  } else if (work.right < screen.right) {
    edge = Edge::Right;
  }
  // The notification area ends a horizontal bar on the right and a vertical
  // one at the bottom. The menu's corner goes there and the system moves the
  // menu into the work area, beside the bar.
  switch (edge) {
    case Edge::Top: return {work.right, work.top};
    case Edge::Left: return {work.left, work.bottom};
    case Edge::Bottom:
    case Edge::Right: break;
  }
  return {work.right, work.bottom};
}

TrayMenu::TrayMenu(Platform& platform, IMenuSystem& menus, TQvPopupList& popupList,
                   TPopupMenu& ppmnTray, WindowHandle mainWindow)
    : platform_(platform),
      menus_(menus),
      popupList_(popupList),
      ppmnTray_(ppmnTray),
      mainWindow_(mainWindow),
      tmrPopupTrayMenu_(std::make_unique<TTimer>(platform.timers, kPopupTrayMenuMs, false)) {
  popupList_.OnMenuItemMouse = [this](TQvPopupList& sender, TMenuItem* item, std::uint32_t msg) {
    TrayMenuItemMouse(sender, item, msg);
  };
  ppmnTray_.OnPopup = [this](TComponent&) { ppmnTrayPopup(); };
  tmrPopupTrayMenu_->SetOnTimer([this] { ppmnTray_.Guarded([this] { tmrPopupTrayMenuTimer(); }); });
}

TrayMenu::~TrayMenu() {
  popupList_.OnMenuItemMouse = nullptr;
  ppmnTray_.OnPopup = nullptr;
  // The icon items draw through this object.
  TMenuItem& root = ppmnTray_.Items();
  for (std::size_t i = root.Count(); i-- > 0;) {
    root.Items(i).OnDrawItem = nullptr;
  }
}

TQvOwnedTrayIcon* TrayMenu::IconOf(const TMenuItem& item) const {
  if (TrayIconList == nullptr || item.Tag == 0) return nullptr;
  // The tag is only compared until the list vouches for it.
  const auto* tagged = reinterpret_cast<const TQvOwnedTrayIcon*>(item.Tag);
  const int index = TrayIconList->IndexOf(tagged);
  return index >= 0 ? &TrayIconList->Items(index) : nullptr;
}

bool TrayMenu::BelongsInMenu(TQvOwnedTrayIcon& icon) {
  return (icon.IsHidden() || icon.AutoHide()) && !icon.IsLongTimeNotUsed();
}

TQvMenuItem& TrayMenu::CreateItem(TQvOwnedTrayIcon& icon) {
  auto& item = ppmnTray_.Create<TQvMenuItem>("");
  item.SetCaption(icon.GetTitle());
  item.Tag = reinterpret_cast<std::intptr_t>(&icon);
  item.OnDrawItem = [this](TMenuItem& sender, const TMenuDrawContext& context) {
    DrawTrayMenuItem(sender, context);
  };
  return item;
}

void TrayMenu::ppmnTrayPopup() {
  TMenuItem& root = ppmnTray_.Items();
  for (std::size_t i = root.Count(); i-- > 0;) {
    if (auto* item = dynamic_cast<TQvMenuItem*>(&root.Items(i))) item->Free();
  }
  if (TrayIconList == nullptr) return;
  // Each item goes to the top, so visiting the list backwards shows it in
  // list order.
  const bool revert = RevertIconsMenu && RevertIconsMenu();
  const int count = TrayIconList->Count();
  for (int n = 0; n < count; ++n) {
    TQvOwnedTrayIcon& icon = TrayIconList->Items(revert ? n : count - 1 - n);
    if (!BelongsInMenu(icon)) continue;
    root.Insert(0, CreateItem(icon));
  }
}

TMenuItem* TrayMenu::FindTrayMenuItem(const TQvOwnedTrayIcon* icon) const {
  const TMenuItem& root = ppmnTray_.Items();
  for (std::size_t i = 0; i < root.Count(); ++i) {
    TMenuItem& item = root.Items(i);
    if (dynamic_cast<TQvMenuItem*>(&item) == nullptr) continue;
    if (item.Tag == reinterpret_cast<std::intptr_t>(icon)) return &item;
  }
  return nullptr;
}

void TrayMenu::DrawTrayMenuItem(TMenuItem& item, const TMenuDrawContext& context) {
  if (context.canvas == nullptr || TrayIconList == nullptr) return;
  if (item.MenuIndex() >= TrayIconList->Count()) return;
  TQvOwnedTrayIcon* icon = IconOf(item);
  if (icon == nullptr) return;
  IMenuCanvas& canvas = *context.canvas;
  TRect rect = context.rect;
  rect.top += 1;
  rect.bottom -= 1;
  const int h = rect.Height();
  canvas.DrawIcon(icon->Icon, rect.left, rect.top, h);
  const int brush = context.selected ? mnu::COLOR_HIGHLIGHT : mnu::COLOR_MENU;
  const int fontColor = context.selected ? mnu::COLOR_HIGHLIGHTTEXT : mnu::COLOR_MENUTEXT;
  // The icon's square is never filled.
  rect.left += h + 2;
  canvas.FillRect(rect, brush);
  const std::string title = icon->GetTitle();
  canvas.TextOut(rect.left + 3, rect.top + (h - canvas.TextHeight(title)) / 2, title, fontColor);
}

void TrayMenu::TrayMenuItemMouse(TQvPopupList& sender, TMenuItem* item, std::uint32_t msg) {
  if (item == nullptr) return;
  TQvOwnedTrayIcon* icon = IconOf(*item);
  if (icon == nullptr) return;
  icon->Click(msg, sender.MessageFromKeyboard() ? TClickSource::csKeyboard : TClickSource::csMouse);
}

void TrayMenu::TrayIconListChanged(TQvOwnedTrayIconList& sender, int index,
                                   TQvOwnedTrayIconOper oper) {
  TQvOwnedTrayIcon* icon = index >= 0 && index < sender.Count() ? &sender.Items(index) : nullptr;
  switch (oper) {
    case TQvOwnedTrayIconOper::opAdded: {
      if (UpdateRowCount) UpdateRowCount();
      if (icon == nullptr || !BelongsInMenu(*icon)) break;
      // At the end of the icon items, whatever the order option says.
      TMenuItem& root = ppmnTray_.Items();
      std::size_t position = 0;
      while (position < root.Count() && dynamic_cast<TQvMenuItem*>(&root.Items(position))) {
        ++position;
      }
      root.Insert(position, CreateItem(*icon));
      break;
    }
    case TQvOwnedTrayIconOper::opDeleted:
      if (icon == nullptr) break;
      if (TMenuItem* item = FindTrayMenuItem(icon)) item->Free();
      break;
    case TQvOwnedTrayIconOper::opChanged:
      // A row or an item that cannot be redrawn now is redrawn later.
      try {
        if (RedrawRow) RedrawRow(index);
      } catch (...) {
      }
      try {
        TMenuItem* item = icon != nullptr ? FindTrayMenuItem(icon) : nullptr;
        // The caption is what assistive tools read; the drawing reads the icon.
        if (item != nullptr) item->SetCaption(icon->GetTitle());
        if (item != nullptr && ppmnTray_.Peer() != nullptr) ppmnTray_.Peer()->ItemChanged(*item);
      } catch (...) {
      }
      break;
  }
  if (UpdateIconActions) UpdateIconActions();
}

void TrayMenu::Popup(int x, int y) {
  try {
    ppmnTray_.Popup(x, y);
  } catch (...) {
    platform_.windows.PostMessage(mainWindow_, msg::WM_NULL, 0, 0);
    throw;
  }
  // Lets the system end the menu's mode cleanly (the menu must not stay
  // open once the program loses the foreground).
  platform_.windows.PostMessage(mainWindow_, msg::WM_NULL, 0, 0);
}

void TrayMenu::TrayIconMouseUp(TQvtrayIcon& sender, TMouseButton button) {
  if (button != TMouseButton::mbRight || MenuShowing) return;
  // The shell shows the icon's tip once the pointer has rested on the icon,
  // also when a quick click has opened the menu meanwhile, and the tip then
  // covers the menu's edge: the icon has no tip while its menu is open. The
  // icon outlives the menu: the menu runs inside its callback.
  sender.SetTipShown(false);
  try {
    OpenAtCursor();
  } catch (...) {
    sender.SetTipShown(true);
    throw;
  }
  sender.SetTipShown(true);
}

void TrayMenu::OpenAtCursor() {
  if (MenuShowing) return;
  const TPoint cursor = menus_.GetCursorPos();
  menus_.SetForegroundWindow(mainWindow_);
  MenuShowing = true;
  try {
    Popup(cursor.x, cursor.y);
  } catch (...) {
    MenuShowing = false;
    throw;
  }
  MenuShowing = false;
}

void TrayMenu::ShowTrayMenuAtTray() {
  const WindowHandle taskbar = platform_.windows.FindWindow("Shell_TrayWnd", {});
  if (taskbar == 0) {
    // No taskbar: the menu opens at the cursor, as from the own icon.
    OpenAtCursor();
    return;
  }
  const WindowHandle notifyArea = menus_.FindChildWindow(taskbar, "TrayNotifyWnd");
  std::optional<TRect> rect;
  if (notifyArea != 0) rect = menus_.GetWindowRect(notifyArea);
  TPoint corner;
  if (rect) {
    corner = {rect->left, rect->top};
  } else {
    // A taskbar without a notification area of its own (Wine's, and some
    // shells'): the key that was pressed still opens the menu, at the
    // corner where that area would be.
    // The bar's monitor; the primary one where the bar has no place.
    const std::optional<TRect> bar = menus_.GetWindowRect(taskbar);
    const std::vector<MonitorArea> monitors = platform_.windows.Monitors();
    const MonitorArea* monitor =
        bar ? MonitorNearest(monitors, *bar) : (monitors.empty() ? nullptr : &monitors.front());
    if (monitor == nullptr) {
      OpenAtCursor();
      return;
    }
    corner = NotificationCorner(bar, *monitor);
  }
  menus_.SetForegroundWindow(mainWindow_);
  Popup(corner.x, corner.y);
}

void TrayMenu::tmrPopupTrayMenuTimer() {
  tmrPopupTrayMenu_->SetEnabled(false);
  if (SetShowTrayMenuHotKeyEnabled) SetShowTrayMenuHotKeyEnabled(false);
  try {
    ShowTrayMenuAtTray();
  } catch (...) {
    if (SetShowTrayMenuHotKeyEnabled) SetShowTrayMenuHotKeyEnabled(true);
    throw;
  }
  if (SetShowTrayMenuHotKeyEnabled) SetShowTrayMenuHotKeyEnabled(true);
}

void TrayMenu::ShowTrayMenuHotKey() {
  if (IsWinNT(platform_)) {
    ShowTrayMenuAtTray();
  } else {
    tmrPopupTrayMenu_->SetEnabled(true);
  }
}

}  // namespace corvelle
