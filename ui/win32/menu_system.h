#pragma once
// The menu unit's system calls: the thread's message-filter hook (one at a
// time, as the unit installs it), GetKeyState, GetMenuState, GetSubMenu, the
// double-click time, what placing a menu needs, and the open menu's window
// answering assistive tools.

#include <memory>

#include "framework/win32/accessible_object.h"
#include "ui/qv_menus.h"

namespace corvelle::win32 {

class Win32MenuSystem final : public IMenuSystem {
 public:
  ~Win32MenuSystem() override;

  std::uintptr_t SetMessageFilterHook(MessageFilter filter) override;
  void UnhookMessageFilter(std::uintptr_t hook) override;
  bool IsKeyDown(std::uint16_t virtualKey) override;
  std::uint32_t GetMenuState(MenuHandle menu, std::uint32_t command) override;
  MenuHandle GetSubMenu(MenuHandle menu, int position) override;
  std::uint32_t GetDoubleClickTime() override;

  TPoint GetCursorPos() override;
  bool SetForegroundWindow(WindowHandle window) override;
  WindowHandle FindChildWindow(WindowHandle parent, std::string_view className) override;
  std::optional<TRect> GetWindowRect(WindowHandle window) override;

  void ServeAccessible(WindowHandle menuWindow, IAccessibleModel* model) override;
  void NotifyServed(TAccEvent event, int child) override;
  std::optional<TRect> GetMenuItemRect(MenuHandle menu, int position) override;
  void EndMenu() override;

 private:
  static LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
  void StopServing();

  // The menu's window while it answers, and what it answers from.
  HWND served_ = nullptr;
  std::unique_ptr<AccessibleServer> server_;
};

}  // namespace corvelle::win32
