#pragma once
// The one window procedure of the program's own windows. It binds the C++
// object to its window at WM_NCCREATE, forwards every message to `OnMessage`,
// and keeps exceptions from crossing into the system.

#include "platform/win32/win32_api.h"

#include "platform/win32/handles.h"

namespace corvelle::win32 {

class WindowBase {
 public:
  WindowBase() = default;
  virtual ~WindowBase() { Destroy(); }
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  HWND hwnd() const { return window_.get(); }

 protected:
  struct CreateParams {
    const char* className;
    const char* title = "";
    DWORD exStyle = 0;
    DWORD style = WS_POPUP;
    HWND parent = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    HICON classIcon = nullptr;
    UINT classStyle = 0;  // CS_DBLCLKS and the like, for the class's first window
  };

  // Registers the class on first use and creates the window on the calling
  // thread, which must then pump its messages. Throws std::runtime_error.
  void Create(const CreateParams& params);

  // Unbinds and destroys the window; no message reaches OnMessage afterwards.
  // Derived classes call it first in their destructors, while their members
  // still live.
  void Destroy() noexcept;

  // Runs inside the window procedure. An exception is swallowed there and the
  // message answered with 0.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(hwnd(), message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  UniqueWindow window_;
};

// The module whose code is running (the exe or a DLL that links this
// library), for window classes and resources.
HINSTANCE ThisModule();

}  // namespace corvelle::win32
