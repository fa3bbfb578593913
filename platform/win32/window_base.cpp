#include "platform/win32/window_base.h"

#include <stdexcept>
#include <string>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace corvelle::win32 {

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

void WindowBase::Create(const CreateParams& params) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WindowBase::Procedure;
  windowClass.hInstance = ThisModule();
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hIcon = params.classIcon;
  windowClass.style = params.classStyle;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = params.className;
  // A class is registered once per process; a second registration from
  // another object or thread fails harmlessly.
  if (::RegisterClassExA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("RegisterClassExA failed: " + std::to_string(::GetLastError()));
  }
  // WM_NCCREATE hands the new window to this object before anything else
  // can reach OnMessage.
  if (::CreateWindowExA(params.exStyle, params.className, params.title, params.style, params.x,
                        params.y, params.width, params.height, params.parent, nullptr, ThisModule(),
                        this) == nullptr) {
    throw std::runtime_error("CreateWindowExA failed: " + std::to_string(::GetLastError()));
  }
}

void WindowBase::Destroy() noexcept {
  HWND window = window_.release();
  if (window == nullptr) return;
  ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  ::DestroyWindow(window);
}

LRESULT CALLBACK WindowBase::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* owner = static_cast<WindowBase*>(create->lpCreateParams);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    owner->window_.reset(window);
  }
  auto* self = reinterpret_cast<WindowBase*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Destroyed from outside (its thread ended, or DestroyWindow by someone
    // else): the object must not destroy it again.
    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    (void)self->window_.release();
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace corvelle::win32
