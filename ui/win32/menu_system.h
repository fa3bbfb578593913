#pragma once
// The menu unit's system calls: the thread's message-filter hook (one at a
// time, as the unit installs it), GetKeyState, GetMenuState, GetSubMenu, the
// double-click time, and what placing a menu needs.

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
  std::optional<MonitorAreas> GetMonitorAreas(WindowHandle window) override;
};

}  // namespace corvelle::win32
