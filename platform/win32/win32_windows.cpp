/*
 * Implements IWindows mostly as direct user32 calls, converting WindowHandle and IconHandle values
 * with ToHwnd/FromHwnd and ToHicon/FromHicon. The constructor resolves four exports that older
 * systems may lack; SetLayeredWindowAttributes, AllowLowerIntegrityMessage and Monitors test those
 * pointers and answer false or fall back when one is null. Enumerations hand a local collector to
 * a system callback through LPARAM and return what it gathered. Win32MessageWindow builds on
 * WindowBase, whose window procedure forwards messages, and passes them to the caller's handler
 * once construction is done.
 */
#include "platform/win32/win32_windows.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/window_base.h"

// These layout checks let a CopyDataBlock pointer be handed to the system, or read from a
// WM_COPYDATA lParam, as a COPYDATASTRUCT; a change to either struct stops the build.
static_assert(sizeof(corvelle::CopyDataBlock) == sizeof(COPYDATASTRUCT));
static_assert(offsetof(corvelle::CopyDataBlock, dwData) == offsetof(COPYDATASTRUCT, dwData));
static_assert(offsetof(corvelle::CopyDataBlock, cbData) == offsetof(COPYDATASTRUCT, cbData));
static_assert(offsetof(corvelle::CopyDataBlock, lpData) == offsetof(COPYDATASTRUCT, lpData));

namespace corvelle::win32 {

// Equal sizes let a WM_GETMINMAXINFO lParam be read as a MinMaxInfo; a size change in either
// struct stops the build.
static_assert(sizeof(MINMAXINFO) == sizeof(MinMaxInfo));
namespace {

// Not HWND_MESSAGE: a message-only window never sees broadcasts such as
// "TaskbarCreated".
class Win32MessageWindow final : public WindowBase, public IMessageWindow {
 public:
  // Create sends the creation messages while created_ is still false, and throws
  // std::runtime_error if registration or creation fails, so no object exists and the error
  // reaches the caller of CreateMessageWindow.
  explicit Win32MessageWindow(MessageHandler handler) : handler_(std::move(handler)) {
    Create({.className = "CorvelleMessageWindow", .exStyle = WS_EX_TOOLWINDOW});
    created_ = true;
  }
  // Destroy runs here, before handler_ is destroyed, so no message can reach a handler that no
  // longer lives.
  ~Win32MessageWindow() override { Destroy(); }

  WindowHandle Handle() const override { return FromHwnd(hwnd()); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The creation messages arrive before the handler's owner holds this
    // window, so they get the default processing.
    if (!created_ || !handler_) return Default(message, wParam, lParam);
    // The handler's answer becomes the window procedure's result; an exception it throws is caught
    // in WindowBase::Procedure and the message answered with 0.
    return handler_(message, wParam, lParam);
  }

  MessageHandler handler_;
  // Set only after Create has returned.
  bool created_ = false;
};

}  // namespace

Win32Windows::Win32Windows() {
  // FindWindowA of the taskbar can answer NULL in a freshly started session
  // until the desktop window has been asked for once.
  ::GetDesktopWindow();
  // Borrowed: GetModuleHandle takes no reference, so there is none to free.
  if (HMODULE user32 = ::GetModuleHandleA("User32.dll")) {
    // Going through void* converts the FARPROC result to the exact function type. A name user32
    // does not export leaves its pointer null, and each method using it tests for that before
    // calling.
    setLayered_ = reinterpret_cast<SetLayeredFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "SetLayeredWindowAttributes")));
    changeFilter_ = reinterpret_cast<ChangeFilterFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
    enumMonitors_ = reinterpret_cast<EnumMonitorsFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "EnumDisplayMonitors")));
    monitorInfo_ = reinterpret_cast<MonitorInfoFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "GetMonitorInfoA")));
  }
}

namespace {

// MSGFLT_ALLOW, which the SDK declares for Windows 7 and later only.
constexpr DWORD kMessageFilterAllow = 1;

ScreenRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// State passed to CollectMonitor through LPARAM: the resolved GetMonitorInfoA and the list built
// in place.
struct MonitorWalk {
  BOOL(WINAPI* info)(HMONITOR, MONITORINFO*);
  std::vector<MonitorArea> monitors;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& walk = *reinterpret_cast<MonitorWalk*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose info cannot be read is left out; returning TRUE keeps the enumeration going.
  if (!walk.info(monitor, &info)) return TRUE;
  const MonitorArea area{FromRECT(info.rcMonitor), FromRECT(info.rcWork)};
  // The primary monitor goes to the front and the others keep enumeration order: monitors reported
  // as B, A (primary), C come out as A, B, C.
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    walk.monitors.insert(walk.monitors.begin(), area);
  } else {
    walk.monitors.push_back(area);
  }
  return TRUE;
}

}  // namespace

std::vector<MonitorArea> Win32Windows::Monitors() {
  if (enumMonitors_ != nullptr && monitorInfo_ != nullptr) {
    MonitorWalk walk{monitorInfo_, {}};
    // A failed enumeration, or one that collected nothing, falls through to the single-screen
    // answer below.
    if (enumMonitors_(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&walk)) &&
        !walk.monitors.empty()) {
      return std::move(walk.monitors);
    }
  }
  RECT work{};
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  // No usable screen size means no monitor at all: an empty list.
  if (width <= 0 || height <= 0) return {};
  // Without a work area from the system, the whole screen stands for it.
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = {0, 0, width, height};
  return {MonitorArea{{0, 0, width, height}, FromRECT(work)}};
}

bool Win32Windows::AllowLowerIntegrityMessage(WindowHandle window, std::uint32_t message) {
  if (changeFilter_ == nullptr) return false;
  // The last argument is null, so no extended filter status is asked for.
  return changeFilter_(ToHwnd(window), message, kMessageFilterAllow, nullptr) != FALSE;
}

std::unique_ptr<IMessageWindow> Win32Windows::CreateMessageWindow(MessageHandler handler) {
  return std::make_unique<Win32MessageWindow>(std::move(handler));
}

LResult Win32Windows::DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam,
                                    LParam lParam) {
  return ::DefWindowProcA(ToHwnd(window), message, wParam, lParam);
}

bool Win32Windows::PostMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                               LParam lParam) {
  return ::PostMessageA(ToHwnd(window), message, wParam, lParam) != FALSE;
}

ScreenPoint Win32Windows::GetMessagePos() {
  // Signed words: a screen left of or above the main one has negative
  // coordinates.
  const DWORD position = ::GetMessagePos();
  // Example: a pointer at x = -200 arrives as the word 0xFF38; read as SHORT it becomes -200,
  // while plain LOWORD would give 65336.
  return {static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
}

int Win32Windows::GetDpiForWindow(WindowHandle window) { return WindowDpi(ToHwnd(window)); }

LResult Win32Windows::SendMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                  LParam lParam) {
  return ::SendMessageA(ToHwnd(window), message, wParam, lParam);
}

std::optional<LResult> Win32Windows::SendMessageTimeout(WindowHandle window, std::uint32_t message,
                                                        WParam wParam, LParam lParam,
                                                        std::uint32_t timeoutMs) {
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG makes the call return at once for a window the system considers hung; a zero
  // result, whether from timeout, hang or a vanished window, becomes nullopt.
  if (::SendMessageTimeoutA(ToHwnd(window), message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                            timeoutMs, &answer) == 0) {
    return std::nullopt;
  }
  return static_cast<LResult>(answer);
}

std::uint32_t Win32Windows::RegisterWindowMessage(std::string_view name) {
  // A string_view need not end in NUL, so it is copied into a std::string first.
  return ::RegisterWindowMessageA(std::string(name).c_str());
}

bool Win32Windows::IsWindow(WindowHandle window) {
  return window != 0 && ::IsWindow(ToHwnd(window)) != FALSE;
}

std::uint32_t Win32Windows::GetWindowThreadProcessId(WindowHandle window) {
  DWORD processId = 0;
  // A zero thread id means the handle is no window; processId is then not used and 0 is returned.
  if (::GetWindowThreadProcessId(ToHwnd(window), &processId) == 0) return 0;
  return processId;
}

WindowHandle Win32Windows::GetWindow(WindowHandle window, std::uint32_t command) {
  return FromHwnd(::GetWindow(ToHwnd(window), command));
}

std::string Win32Windows::GetClassName(WindowHandle window, std::size_t bufferChars) {
  // A zero-size buffer has no room even for the NUL, so the system is not asked.
  if (bufferChars == 0) return {};
  std::vector<char> buffer(bufferChars, '\0');
  // GetClassNameA returns the count copied without the NUL, or 0 on failure, so only that many
  // characters are taken.
  const int length = ::GetClassNameA(ToHwnd(window), buffer.data(), static_cast<int>(bufferChars));
  return std::string(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string Win32Windows::GetWindowText(WindowHandle window) {
  const HWND hwnd = ToHwnd(window);
  const int length = ::GetWindowTextLengthA(hwnd);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  // The title may have shrunk since its length was asked: the buffer's own
  // terminator decides.
  ::GetWindowTextA(hwnd, buffer.data(), length + 1);
  return std::string(buffer.data());
}

std::uint32_t Win32Windows::GetClassLong(WindowHandle window, std::int32_t index) {
  return static_cast<std::uint32_t>(::GetClassLongPtrA(ToHwnd(window), index));
}

std::int32_t Win32Windows::GetWindowLong(WindowHandle window, std::int32_t index) {
  return ::GetWindowLongA(ToHwnd(window), index);
}

std::int32_t Win32Windows::SetWindowLong(WindowHandle window, std::int32_t index,
                                         std::int32_t value) {
  return ::SetWindowLongA(ToHwnd(window), index, value);
}

bool Win32Windows::RedrawWindow(WindowHandle window, std::uint32_t flags) {
  return ::RedrawWindow(ToHwnd(window), nullptr, nullptr, flags) != FALSE;
}

WindowHandle Win32Windows::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

bool Win32Windows::SetForegroundWindow(WindowHandle window) {
  return ::SetForegroundWindow(ToHwnd(window)) != FALSE;
}

bool Win32Windows::BringWindowToTop(WindowHandle window) {
  return ::BringWindowToTop(ToHwnd(window)) != FALSE;
}

bool Win32Windows::ShowWindow(WindowHandle window, int command) {
  return ::ShowWindow(ToHwnd(window), command) != FALSE;
}

bool Win32Windows::ShowWindowAsync(WindowHandle window, int command) {
  return ::ShowWindowAsync(ToHwnd(window), command) != FALSE;
}

bool Win32Windows::BringWindowToTopAsync(WindowHandle window) {
  return ::SetWindowPos(ToHwnd(window), HWND_TOP, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS) != FALSE;
}

void Win32Windows::AnswerSentMessages() {
  // Peeking dispatches every message sent to this thread; with
  // PM_QS_SENDMESSAGE it takes nothing else from the queue.
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

WindowHandle Win32Windows::FindWindow(std::string_view className, std::string_view title) {
  const std::string classText(className);
  const std::string titleText(title);
  // An empty class name or title is passed as null, which FindWindowA treats as matching any
  // value; the copies supply NUL-terminated text.
  return FromHwnd(::FindWindowA(className.empty() ? nullptr : classText.c_str(),
                                title.empty() ? nullptr : titleText.c_str()));
}

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  // No exception may reach the system's enumeration: a failed append ends it.
  try {
    reinterpret_cast<std::vector<WindowHandle>*>(data)->push_back(FromHwnd(window));
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

std::vector<WindowHandle> Win32Windows::EnumWindows() {
  std::vector<WindowHandle> windows;
  ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Win32Windows::SetLayeredWindowAttributes(WindowHandle window, ColorRef colorKey,
                                              std::uint8_t alpha, std::uint32_t flags) {
  if (setLayered_ == nullptr) return false;
  return setLayered_(ToHwnd(window), colorKey, alpha, flags) != FALSE;
}

IconHandle Win32Windows::CopyIcon(IconHandle icon) {
  if (icon == 0) return 0;
  return FromHicon(::CopyIcon(ToHicon(icon)));
}

void Win32Windows::DestroyIcon(IconHandle icon) {
  if (icon != 0) ::DestroyIcon(ToHicon(icon));
}

}  // namespace corvelle::win32
