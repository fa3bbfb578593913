#pragma once
// The menu unit: TQvPopupList in place of the framework's popup list,
// TQvMenuItem for the items that stand for captured icons, and the
// message-filter hook that watches mouse and Enter-key messages while a menu
// is open, so that a click on an icon's item reaches the icon's owner as if
// it had been made on the icon in the notification area, while the menu
// stays open.
//
// The hook's decisions live here, fed with the message, the key states and
// the menu-item states the system reports; the Win32 layer (IMenuSystem)
// only installs the hook and answers the queries.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/forms.h"
#include "framework/geometry.h"
#include "framework/menus.h"
#include "framework/timer.h"
#include "platform/types.h"
#include "ui/qv_menu_accessible.h"

namespace corvelle {

// The 28-byte MSG record the message-filter hook is given.
struct TQvMsg {
  WindowHandle hwnd = 0;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::uint32_t time = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// What the menu unit and the tray menu ask of the system's menus and of the
// window manager beyond the platform's windows.
class IMenuSystem {
 public:
  virtual ~IMenuSystem() = default;
  // The hook procedure's answer for a code >= 0.
  using MessageFilter = std::function<LResult(int code, const TQvMsg& msg)>;

  // SetWindowsHookExA(WH_MSGFILTER, no module, the calling thread). Codes < 0
  // go to the next hook; `filter` answers every other code and must not
  // throw. Returns the hook's handle, 0 when the system refuses.
  virtual std::uintptr_t SetMessageFilterHook(MessageFilter filter) = 0;
  virtual void UnhookMessageFilter(std::uintptr_t hook) = 0;
  // GetKeyState: whether the key is down (high bit set).
  virtual bool IsKeyDown(std::uint16_t virtualKey) = 0;
  // GetMenuState by command; 0xFFFFFFFF when the menu has no such item.
  virtual std::uint32_t GetMenuState(MenuHandle menu, std::uint32_t command) = 0;
  virtual MenuHandle GetSubMenu(MenuHandle menu, int position) = 0;
  virtual std::uint32_t GetDoubleClickTime() = 0;

  // Placing a menu.
  virtual TPoint GetCursorPos() = 0;
  virtual bool SetForegroundWindow(WindowHandle window) = 0;
  // FindWindowExA(parent, no child after, class, no title).
  virtual WindowHandle FindChildWindow(WindowHandle parent, std::string_view className) = 0;
  // GetWindowRect; empty when the window has gone.
  virtual std::optional<TRect> GetWindowRect(WindowHandle window) = 0;

  // Assistive tools. Has the open menu's window `menuWindow` answer them
  // from `model` until it closes, or until the next call; a call with no
  // model or no window stops answering. The model must outlive the answers.
  virtual void ServeAccessible(WindowHandle menuWindow, IAccessibleModel* model) = 0;
  // Tells assistive tools of `event` on `child` of the menu being served;
  // nothing while none is.
  virtual void NotifyServed(TAccEvent event, int child) = 0;
  // GetMenuItemRect of the item at `position` of an open menu, on the
  // screen; none when the menu has no such item on view.
  virtual std::optional<TRect> GetMenuItemRect(MenuHandle menu, int position) = 0;
  // Closes the menu that is open on this thread, as Esc would.
  virtual void EndMenu() = 0;
};

class TQvPopupList;
using TMenuItemMouseEvent =
    std::function<void(TQvPopupList& sender, TMenuItem* item, std::uint32_t msg)>;

// The unit's state. It is process-wide, as there is one menu loop per
// thread and one user-interface thread.
struct TQvMenusState {
  // The item named by the last WM_MENUSELECT.
  TMenuItem* CurrentMenuItem = nullptr;
  // The item whose button release was withheld from the menu.
  TMenuItem* PendingMenuItem = nullptr;
  // The withheld release.
  TQvMsg PendingMessage;
  // The message-filter hook while a menu is open, else 0.
  std::uintptr_t MenuHook = 0;
  // One-shot wait for a second click, one double-click time long.
  std::unique_ptr<TTimer> ClickTimer;
};
TQvMenusState& QvMenus();

// An item that stands for a captured icon (kept in Tag, not owned).
class TQvMenuItem : public TMenuItem {
 public:
  // A destroyed item must never be clicked or reported: forget it wherever
  // the unit remembers it.
  ~TQvMenuItem() override;
  std::string_view ClassName() const override { return "TQvMenuItem"; }
};

class TQvPopupList : public TPopupList {
 public:
  TQvPopupList(TApplication& application, IMenuSystem& menus);
  ~TQvPopupList() override;

  // Raised for every mouse message the hook passes on.
  TMenuItemMouseEvent OnMenuItemMouse;
  // Raises OnMenuItemMouse with CurrentMenuItem when it is set.
  virtual void MenuItemMouse(std::uint32_t msg);
  // While OnMenuItemMouse runs: whether its message stands for the Enter
  // key rather than for the mouse.
  bool MessageFromKeyboard() const { return fromKeyboard_; }

  // Follows the menu loop (the selected item, the hook's life), then the
  // framework's handling, which runs also when this part fails.
  LResult WndProc(std::uint32_t message, WParam wParam, LParam lParam) override;

  // The hook procedure for codes >= 0: its answer for `msg`.
  LResult MessageFilter(int code, const TQvMsg& msg);

  // What assistive tools do with the open menu's items: an icon's item
  // clicked as by the mouse (press and release, the menu stays open), and
  // any other item chosen (the menu closes and the item runs).
  void ClickItem(TMenuItem& item);
  void ChooseItem(TMenuItem& item);
  IAccessibleModel& Accessible() { return accessible_; }

 private:
  void Deliver(std::uint32_t msg);
  void MenuSelect(WParam wParam, LParam lParam);
  void EnterMenuLoop();
  void ExitMenuLoop();
  LResult FilterEnter();
  LResult FilterMouse(const TQvMsg& msg);
  bool CurrentItemIsActive();

  bool fromKeyboard_ = false;
  // Whether the menu's window answers assistive tools from this list.
  bool serving_ = false;

  IMenuSystem& menus_;
  TQvPopupListAccessible accessible_{*this, menus_};
};

// The unit's start and end: puts a TQvPopupList in place of the
// application's popup list (taking over its menus) and creates ClickTimer,
// disabled; the end destroys ClickTimer and forgets the unit's state.
class TQvMenusUnit {
 public:
  TQvMenusUnit(TApplication& application, IMenuSystem& menus);
  ~TQvMenusUnit();
  TQvMenusUnit(const TQvMenusUnit&) = delete;
  TQvMenusUnit& operator=(const TQvMenusUnit&) = delete;

  TQvPopupList& PopupList() const { return list_; }

 private:
  TQvPopupList& list_;
};

}  // namespace corvelle
