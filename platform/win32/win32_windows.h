/*
 * Declares the user32-backed IWindows. The constructor resolves SetLayeredWindowAttributes,
 * ChangeWindowMessageFilterEx, EnumDisplayMonitors and GetMonitorInfoA at run time into the four
 * private pointers. Each method that depends on one tests it first, so on a system lacking an
 * export the call answers false or a fallback.
 */
#pragma once
// Windows and messages through user32, one call per operation.

#include "platform/win32/win32_api.h"

#include "platform/windows.h"

namespace corvelle::win32 {

class Win32Windows final : public IWindows {
 public:
  // Resolves the optional user32 exports; in the shown code only the constructor sets the four
  // pointers.
  Win32Windows();

  std::unique_ptr<IMessageWindow> CreateMessageWindow(MessageHandler handler) override;
  LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override;
  bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                   LParam lParam) override;
  LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                      LParam lParam) override;
  std::optional<LResult> SendMessageTimeout(WindowHandle window, std::uint32_t message,
                                            WParam wParam, LParam lParam,
                                            std::uint32_t timeoutMs) override;
  std::uint32_t RegisterWindowMessage(std::string_view name) override;
  bool IsWindow(WindowHandle window) override;
  std::uint32_t GetWindowThreadProcessId(WindowHandle window) override;
  WindowHandle GetWindow(WindowHandle window, std::uint32_t command) override;
  // A bufferChars of 0 gives an empty string without a system call; longer class names are cut to
  // fit the buffer.
  std::string GetClassName(WindowHandle window, std::size_t bufferChars) override;
  std::string GetWindowText(WindowHandle window) override;
  std::uint32_t GetClassLong(WindowHandle window, std::int32_t index) override;
  std::int32_t GetWindowLong(WindowHandle window, std::int32_t index) override;
  std::int32_t SetWindowLong(WindowHandle window, std::int32_t index, std::int32_t value) override;
  bool RedrawWindow(WindowHandle window, std::uint32_t flags) override;
  WindowHandle GetForegroundWindow() override;
  bool SetForegroundWindow(WindowHandle window) override;
  bool BringWindowToTop(WindowHandle window) override;
  bool ShowWindow(WindowHandle window, int command) override;
  bool ShowWindowAsync(WindowHandle window, int command) override;
  bool BringWindowToTopAsync(WindowHandle window) override;
  void AnswerSentMessages() override;
  WindowHandle FindWindow(std::string_view className, std::string_view title) override;
  std::vector<WindowHandle> EnumWindows() override;
  // True exactly when the constructor found the export, so a caller can check before relying on
  // SetLayeredWindowAttributes.
  bool HasLayeredWindowAttributes() override { return setLayered_ != nullptr; }
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef colorKey, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  IconHandle CopyIcon(IconHandle icon) override;
  ScreenPoint GetMessagePos() override;
  int GetDpiForWindow(WindowHandle window) override;
  void DestroyIcon(IconHandle icon) override;
  std::vector<MonitorArea> Monitors() override;
  bool AllowLowerIntegrityMessage(WindowHandle window, std::uint32_t message) override;
  // In win32_windows_icons.cpp.
  IconHandle CreateIconFromPixels(const IconPixels& pixels) override;
  // Returns the small icon from the executable's first icon when the file has one, else the large
  // one; 0 when the process cannot be opened or its path read.
  IconHandle ExtractProcessIcon(std::uint32_t processId) override;
  IconHandle CopyApplicationIcon() override;

 private:
  using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  // Each pointer stays null when user32 lacks the export; the function types match the user32
  // signatures they are cast to.
  SetLayeredFn setLayered_ = nullptr;
  using ChangeFilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  ChangeFilterFn changeFilter_ = nullptr;
  using EnumMonitorsFn = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
  EnumMonitorsFn enumMonitors_ = nullptr;
  using MonitorInfoFn = BOOL(WINAPI*)(HMONITOR, MONITORINFO*);
  MonitorInfoFn monitorInfo_ = nullptr;
};

}  // namespace corvelle::win32
