/*
 * Carries the menu unit's Win32 calls. The message-filter hook lives in one function-local record
 * shared by every instance, and the hook procedure turns each MSG into a TQvMsg for the filter.
 * For assistive tools, the first menu window named is subclassed, and its WM_GETOBJECT queries are
 * answered from an AccessibleServer until the window is destroyed or serving stops. The remaining
 * methods pass straight to the matching system calls and convert handles and rectangles into the
 * unit's types.
 */
#include "ui/win32/menu_system.h"

#include <string>

#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

#include <commctrl.h>

namespace corvelle::win32 {
namespace {

// A hook procedure has no context of its own; the unit keeps one hook at a
// time, on the user-interface thread.
struct FilterHook {
  UniqueHook hook;
  IMenuSystem::MessageFilter filter;
};
// The record is function-local, so it is built on first use and shared by every Win32MenuSystem.
FilterHook& TheHook() {
  static FilterHook hook;
  return hook;
}

LRESULT CALLBACK MessageFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  FilterHook& hook = TheHook();
  // Negative codes, a missing filter or a missing message all go down the hook chain untouched.
  if (code < 0 || !hook.filter || lParam == 0) {
    return ::CallNextHookEx(hook.hook.get(), code, wParam, lParam);
  }
  const MSG& message = *reinterpret_cast<const MSG*>(lParam);
  const TQvMsg msg{.hwnd = FromHwnd(message.hwnd),
                   .message = message.message,
                   .wParam = message.wParam,
                   .lParam = message.lParam,
                   .time = message.time,
                   .x = message.pt.x,
                   .y = message.pt.y};
  // No exception may cross back into the system's call, so a filter that throws answers 0.
  try {
    // A copy: the filter may end the hook that runs it.
    const IMenuSystem::MessageFilter filter = hook.filter;
    return filter(code, msg);
  } catch (...) {
    return 0;
  }
}

}  // namespace

// Destroying an instance also removes the shared hook and filter, whichever instance set them.
Win32MenuSystem::~Win32MenuSystem() {
  StopServing();
  FilterHook& hook = TheHook();
  hook.hook.reset();
  hook.filter = nullptr;
}

std::uintptr_t Win32MenuSystem::SetMessageFilterHook(MessageFilter filter) {
  FilterHook& hook = TheHook();
  // While a hook is set, a second request gets 0, and the first hook and filter stay in place.
  if (hook.hook) return 0;
  // The filter is stored first, so the procedure finds it from the moment the hook exists.
  hook.filter = std::move(filter);
  hook.hook.reset(
      ::SetWindowsHookExA(WH_MSGFILTER, MessageFilterProc, nullptr, ::GetCurrentThreadId()));
  // If the hook fails, the filter is dropped too and the returned handle is 0.
  if (!hook.hook) hook.filter = nullptr;
  // The hook handle doubles as the token that UnhookMessageFilter checks.
  return reinterpret_cast<std::uintptr_t>(hook.hook.get());
}

void Win32MenuSystem::UnhookMessageFilter(std::uintptr_t handle) {
  FilterHook& hook = TheHook();
  // A stale or foreign token leaves the current hook in place.
  if (!hook.hook || reinterpret_cast<std::uintptr_t>(hook.hook.get()) != handle) return;
  hook.hook.reset();
  hook.filter = nullptr;
}

bool Win32MenuSystem::IsKeyDown(std::uint16_t virtualKey) {
  // The high bit of GetKeyState marks the key as down.
  return (static_cast<std::uint16_t>(::GetKeyState(virtualKey)) & 0x8000) != 0;
}

std::uint32_t Win32MenuSystem::GetMenuState(MenuHandle menu, std::uint32_t command) {
  return ::GetMenuState(ToHmenu(menu), command, MF_BYCOMMAND);
}

MenuHandle Win32MenuSystem::GetSubMenu(MenuHandle menu, int position) {
  return ToNumber(::GetSubMenu(ToHmenu(menu), position));
}

std::uint32_t Win32MenuSystem::GetDoubleClickTime() { return ::GetDoubleClickTime(); }

TPoint Win32MenuSystem::GetCursorPos() {
  POINT point{};
  ::GetCursorPos(&point);
  return {point.x, point.y};
}

bool Win32MenuSystem::SetForegroundWindow(WindowHandle window) {
  return ::SetForegroundWindow(ToHwnd(window)) != FALSE;
}

WindowHandle Win32MenuSystem::FindChildWindow(WindowHandle parent, std::string_view className) {
  const std::string name(className);
  return FromHwnd(::FindWindowExA(ToHwnd(parent), nullptr, name.c_str(), nullptr));
}

std::optional<TRect> Win32MenuSystem::GetWindowRect(WindowHandle window) {
  RECT rect{};
  // A failed call yields no rectangle rather than a zeroed one.
  if (!::GetWindowRect(ToHwnd(window), &rect)) return std::nullopt;
  return TRect{rect.left, rect.top, rect.right, rect.bottom};
}

void Win32MenuSystem::ServeAccessible(WindowHandle menuWindow, IAccessibleModel* model) {
  const HWND window = ToHwnd(menuWindow);
  // A null model or a null window ends any serving.
  if (model == nullptr || window == nullptr) {
    StopServing();
    return;
  }
  // The menu's own window is the first one named; a submenu's, named later,
  // keeps the system's reading.
  if (served_ != nullptr && ::IsWindow(served_)) return;
  // A served window that no longer exists is dropped before the new one is taken.
  StopServing();
  // The menu's window belongs to the system's class, but to this thread:
  // it is subclassed for the one message, and let go when it is destroyed.
  if (!::SetWindowSubclass(window, &MenuWindowProc, 1, reinterpret_cast<DWORD_PTR>(this))) return;
  served_ = window;
  server_ = std::make_unique<AccessibleServer>(*model);
}

void Win32MenuSystem::NotifyServed(TAccEvent event, int child) {
  // Events are raised only while a window is served.
  if (served_ != nullptr && server_) NotifyAccessible(served_, event, child);
}

void Win32MenuSystem::StopServing() {
  // The subclass is removed only from a window that still exists; the fields are cleared either
  // way.
  if (served_ != nullptr && ::IsWindow(served_)) {
    ::RemoveWindowSubclass(served_, &MenuWindowProc, 1);
  }
  served_ = nullptr;
  server_.reset();
}

LRESULT CALLBACK Win32MenuSystem::MenuWindowProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32MenuSystem*>(data);
  // Only queries on the served window are answered. A zero answer, or one that throws, falls
  // through to the default procedure.
  if (message == WM_GETOBJECT && self->server_ && window == self->served_) {
    try {
      if (const LRESULT answer = self->server_->Answer(window, wParam, lParam)) return answer;
    } catch (...) {
    }
  }
  // When the served window is being destroyed it stops being served, and its subclass is removed
  // before default handling runs.
  if (message == WM_NCDESTROY && window == self->served_) self->StopServing();
  return ::DefSubclassProc(window, message, wParam, lParam);
}

std::optional<TRect> Win32MenuSystem::GetMenuItemRect(MenuHandle menu, int position) {
  RECT rect{};
  // With no window the rectangle is the item's place on the screen.
  if (!::GetMenuItemRect(nullptr, ToHmenu(menu), static_cast<UINT>(position), &rect)) {
    return std::nullopt;
  }
  return TRect{rect.left, rect.top, rect.right, rect.bottom};
}

void Win32MenuSystem::EndMenu() { ::EndMenu(); }

}  // namespace corvelle::win32
