#include "ui/qv_menus.h"

namespace corvelle {
namespace {

bool IsPress(std::uint32_t message) {
  return message == msg::WM_LBUTTONDOWN || message == msg::WM_RBUTTONDOWN;
}

bool IsRelease(std::uint32_t message) {
  return message == msg::WM_LBUTTONUP || message == msg::WM_RBUTTONUP;
}

bool IsRightButton(std::uint32_t message) {
  return message == msg::WM_RBUTTONDOWN || message == msg::WM_RBUTTONUP;
}

// The re-injected press carries client point (1, 0) of the menu window.
constexpr LParam kReinjectedPress = 1;

}  // namespace

TQvMenusState& QvMenus() {
  static TQvMenusState state;
  return state;
}

TQvMenuItem::~TQvMenuItem() {
  TQvMenusState& state = QvMenus();
  if (state.CurrentMenuItem == this) state.CurrentMenuItem = nullptr;
  if (state.PendingMenuItem == this) state.PendingMenuItem = nullptr;
}

TQvPopupList::TQvPopupList(TApplication& application, IMenuSystem& menus)
    : TPopupList(application), menus_(menus) {}

TQvPopupList::~TQvPopupList() {
  // The menu's window and the hook's procedure read this list. The menu
  // system may be gone by now: it is only called while it serves a menu.
  if (serving_) menus_.ServeAccessible(0, nullptr);
  TQvMenusState& state = QvMenus();
  if (state.MenuHook != 0) {
    menus_.UnhookMessageFilter(state.MenuHook);
    state.MenuHook = 0;
  }
}

void TQvPopupList::MenuItemMouse(std::uint32_t msg) {
  if (OnMenuItemMouse) OnMenuItemMouse(*this, QvMenus().CurrentMenuItem, msg);
}

void TQvPopupList::ClickItem(TMenuItem& item) {
  application_.Guarded([&] {
    if (!OnMenuItemMouse) return;
    OnMenuItemMouse(*this, &item, msg::WM_LBUTTONDOWN);
    OnMenuItemMouse(*this, &item, msg::WM_LBUTTONUP);
  });
}

void TQvPopupList::ChooseItem(TMenuItem& item) {
  // The system reports a choice the same way, after the menu has closed.
  application_.GetPlatform().windows.PostMessage(Window(), msg::WM_COMMAND, item.Command(), 0);
  menus_.EndMenu();
}

void TQvPopupList::Deliver(std::uint32_t msg) {
  // What the owner makes of it must not change what the menu is told.
  application_.Guarded([&] { MenuItemMouse(msg); });
}

LResult TQvPopupList::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  application_.Guarded([&] {
    switch (message) {
      case msg::WM_MENUSELECT: MenuSelect(wParam, lParam); break;
      case msg::WM_ENTERMENULOOP: EnterMenuLoop(); break;
      case msg::WM_EXITMENULOOP: ExitMenuLoop(); break;
      case msg::WM_ENTERIDLE:
        // The first moment the menu's window is known: it is shown and the
        // menu waits for input.
        if (wParam == static_cast<WParam>(mnu::MSGF_MENU) && lParam != 0) {
          menus_.ServeAccessible(static_cast<WindowHandle>(lParam), &accessible_);
          serving_ = true;
        }
        break;
      default: break;
    }
  });
  return TPopupList::WndProc(message, wParam, lParam);
}

void TQvPopupList::MenuSelect(WParam wParam, LParam lParam) {
  const auto identifier = static_cast<std::uint32_t>(wParam & 0xFFFF);
  const auto flags = static_cast<std::uint32_t>((wParam >> 16) & 0xFFFF);
  const auto menu = static_cast<MenuHandle>(lParam);
  const bool byHandle = (flags & mnu::MF_POPUP) != 0;
  std::uint32_t value = identifier;
  // For a submenu the identifier is its position; a closing menu reports no
  // menu at all and so finds nothing.
  if (byHandle) {
    value = menu != 0 ? menus_.GetSubMenu(menu, static_cast<int>(identifier)) : 0xFFFFFFFFu;
  }
  TQvMenusState& state = QvMenus();
  state.CurrentMenuItem = nullptr;
  for (TPopupMenu* popup : Menus()) {
    state.CurrentMenuItem = popup->FindItem(value, byHandle);
    if (state.CurrentMenuItem != nullptr) break;
  }
  // Where the system reports the menu's focus itself this repeats it;
  // where it does not (Wine), a screen reader would hear nothing.
  if (serving_ && state.CurrentMenuItem != nullptr) {
    menus_.NotifyServed(TAccEvent::Focus, accessible_.FocusedChild());
  }
}

void TQvPopupList::EnterMenuLoop() {
  TQvMenusState& state = QvMenus();
  if (state.MenuHook != 0) return;
  state.MenuHook = menus_.SetMessageFilterHook(
      [this](int code, const TQvMsg& msg) { return MessageFilter(code, msg); });
}

void TQvPopupList::ExitMenuLoop() {
  if (serving_) menus_.ServeAccessible(0, nullptr);
  serving_ = false;
  TQvMenusState& state = QvMenus();
  if (state.MenuHook == 0) return;
  menus_.UnhookMessageFilter(state.MenuHook);
  state.MenuHook = 0;
  if (state.ClickTimer) state.ClickTimer->SetEnabled(false);
}

LResult TQvPopupList::MessageFilter(int code, const TQvMsg& msg) {
  if (code != mnu::MSGF_MENU) return 0;
  LResult result = 0;
  application_.Guarded([&] {
    if (msg.message == msg::WM_KEYDOWN && msg.wParam == vk::VK_RETURN) {
      result = FilterEnter();
    } else if (msg.message >= msg::WM_LBUTTONDOWN && msg.message <= msg::WM_MOUSEWHEEL) {
      result = FilterMouse(msg);
    }
  });
  return result;
}

LResult TQvPopupList::FilterEnter() {
  const bool shift = menus_.IsKeyDown(vk::VK_SHIFT);
  const bool ctrl = menus_.IsKeyDown(vk::VK_CONTROL);
  const bool alt = menus_.IsKeyDown(vk::VK_MENU);
  // Deliver lets no exception out, so the mark is always taken down.
  fromKeyboard_ = true;
  if (!shift && !alt) {
    if (ctrl) {
      Deliver(msg::WM_RBUTTONDOWN);
      Deliver(msg::WM_RBUTTONUP);
    } else {
      Deliver(msg::WM_LBUTTONDBLCLK);
    }
  }
  if (!ctrl && !alt && shift) {
    Deliver(msg::WM_LBUTTONDOWN);
    Deliver(msg::WM_LBUTTONUP);
  }
  fromKeyboard_ = false;
  // The menu goes on to choose the item and close.
  return 0;
}

bool TQvPopupList::CurrentItemIsActive() {
  const TMenuItem* item = QvMenus().CurrentMenuItem;
  const TMenuItem* parent = item->Parent();
  if (parent == nullptr) return true;
  const TMenuItem* root = parent;
  while (root->Parent() != nullptr) root = root->Parent();
  for (TPopupMenu* popup : Menus()) {
    if (&popup->Items() != root) continue;
    const MenuHandle handle = popup->HandleOf(*parent);
    if (handle == 0) return true;
    return (menus_.GetMenuState(handle, item->Command()) & mnu::MF_HILITE) != 0;
  }
  return true;
}

LResult TQvPopupList::FilterMouse(const TQvMsg& msg) {
  TQvMenusState& state = QvMenus();
  // Without the unit's timer no click can be waited for.
  if (!state.ClickTimer) return 0;
  TTimer& clickTimer = *state.ClickTimer;
  // The menu never sees the marked press: some menus read its point as a
  // screen point, find no item at (1, 0) and close, half a second after a
  // click that was meant to leave the menu open.
  const bool marked = IsPress(msg.message) && msg.lParam == kReinjectedPress;
  if (state.CurrentMenuItem != nullptr) {
    // The fixed items behave as in any menu.
    if (dynamic_cast<TQvMenuItem*>(state.CurrentMenuItem) == nullptr) return marked ? 1 : 0;
    // The pointer has left the item the menu last named.
    if (!CurrentItemIsActive()) return marked ? 1 : 0;
  }
  if (IsPress(msg.message)) {
    if (marked) {
      if (state.PendingMenuItem != nullptr) {
        application_.GetPlatform().windows.SendMessage(Window(), msg::WM_COMMAND,
                                                       state.PendingMenuItem->Command(), 0);
      }
      return 1;
    }
    if (state.PendingMenuItem == state.CurrentMenuItem &&
        IsRightButton(msg.message) == IsRightButton(state.PendingMessage.message) &&
        clickTimer.Enabled()) {
      clickTimer.SetEnabled(false);
      Deliver(IsRightButton(msg.message) ? msg::WM_RBUTTONDBLCLK : msg::WM_LBUTTONDBLCLK);
      return 0;
    }
    Deliver(msg.message);
    return 0;
  }
  if (IsRelease(msg.message)) {
    LResult result = 0;
    if (!clickTimer.Enabled()) {
      // Withheld, the menu neither chooses the item nor closes.
      state.PendingMenuItem = state.CurrentMenuItem;
      state.PendingMessage = msg;
      clickTimer.SetInterval(menus_.GetDoubleClickTime());
      clickTimer.SetEnabled(true);
      result = 1;
    }
    Deliver(msg.message);
    return result;
  }
  if (state.CurrentMenuItem != nullptr) Deliver(msg.message);
  return 0;
}

TQvMenusUnit::TQvMenusUnit(TApplication& application, IMenuSystem& menus)
    : list_([&]() -> TQvPopupList& {
        auto list = std::make_unique<TQvPopupList>(application, menus);
        TQvPopupList& result = *list;
        application.SetPopupList(std::move(list));
        return result;
      }()) {
  TQvMenusState& state = QvMenus();
  state.ClickTimer = std::make_unique<TTimer>(application.GetPlatform().timers, 0, false);
  state.ClickTimer->SetOnTimer([&application] {
    application.Guarded([&application] {
      TQvMenusState& unit = QvMenus();
      unit.ClickTimer->SetEnabled(false);
      application.GetPlatform().windows.PostMessage(unit.PendingMessage.hwnd, msg::WM_LBUTTONDOWN,
                                                    0, kReinjectedPress);
    });
  });
}

TQvMenusUnit::~TQvMenusUnit() {
  TQvMenusState& state = QvMenus();
  state.ClickTimer.reset();
  state.CurrentMenuItem = nullptr;
  state.PendingMenuItem = nullptr;
  state.PendingMessage = {};
}

}  // namespace corvelle
