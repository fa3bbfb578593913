#pragma once
// Windows, messages and window queries. Each operation is the image of the
// user32 call it is named after; a handle that is no longer a window makes
// queries answer 0 or empty, never fail.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notify_records.h"
#include "platform/types.h"

namespace corvelle {

// A hidden window of the calling thread whose messages go to a handler.
// Destroying the object destroys the window; no message reaches the handler
// afterwards.
class IMessageWindow {
 public:
  virtual ~IMessageWindow() = default;
  virtual WindowHandle Handle() const = 0;
};

// A point in screen coordinates.
struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A rectangle in screen coordinates; right and bottom lie outside it.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

// One display of the desktop. Monitors left of or above the primary one
// have negative coordinates.
struct MonitorArea {
  ScreenRect bounds;
  // Without the taskbar and other bars docked at its edges.
  ScreenRect workArea;
  bool operator==(const MonitorArea&) const = default;
};

class IWindows {
 public:
  virtual ~IWindows() = default;

  // A hidden top-level window (so that broadcasts reach it) of the calling
  // thread. Throws std::runtime_error when the system refuses.
  virtual std::unique_ptr<IMessageWindow> CreateMessageWindow(MessageHandler handler) = 0;
  virtual LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam,
                                LParam lParam) = 0;

  virtual bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                           LParam lParam) = 0;
  virtual LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                              LParam lParam) = 0;
  // SendMessageTimeoutA with SMTO_ABORTIFHUNG, for windows of other
  // programs: the answer, or nothing when the window did not answer within
  // `timeoutMs`, is hung or is gone. Sent messages to the calling thread are
  // handled while it waits.
  virtual std::optional<LResult> SendMessageTimeout(WindowHandle window, std::uint32_t message,
                                                    WParam wParam, LParam lParam,
                                                    std::uint32_t timeoutMs) = 0;
  virtual std::uint32_t RegisterWindowMessage(std::string_view name) = 0;

  virtual bool IsWindow(WindowHandle window) = 0;
  // The id of the process that created the window; 0 when it is no window.
  virtual std::uint32_t GetWindowThreadProcessId(WindowHandle window) = 0;
  virtual WindowHandle GetWindow(WindowHandle window, std::uint32_t command) = 0;
  // GetClassNameA into a buffer of `bufferChars` characters (NUL included).
  virtual std::string GetClassName(WindowHandle window, std::size_t bufferChars) = 0;
  // GetWindowTextLengthA, then GetWindowTextA into a buffer one longer.
  virtual std::string GetWindowText(WindowHandle window) = 0;
  virtual std::uint32_t GetClassLong(WindowHandle window, std::int32_t index) = 0;
  virtual std::int32_t GetWindowLong(WindowHandle window, std::int32_t index) = 0;
  virtual std::int32_t SetWindowLong(WindowHandle window, std::int32_t index,
                                     std::int32_t value) = 0;
  virtual bool RedrawWindow(WindowHandle window, std::uint32_t flags) = 0;
  virtual WindowHandle GetForegroundWindow() = 0;
  virtual bool SetForegroundWindow(WindowHandle window) = 0;
  virtual bool BringWindowToTop(WindowHandle window) = 0;
  virtual bool ShowWindow(WindowHandle window, int command) = 0;
  // ShowWindowAsync: the show command is posted to the window's thread and
  // the call returns at once, so a hung program cannot hold up the caller.
  virtual bool ShowWindowAsync(WindowHandle window, int command) = 0;
  // SetWindowPos(HWND_TOP, no move, no size, SWP_ASYNCWINDOWPOS):
  // BringWindowToTop without waiting for the window's thread.
  virtual bool BringWindowToTopAsync(WindowHandle window) = 0;
  // Handles the messages other threads have sent to the calling thread, and
  // nothing else: posted messages stay queued for the loop. For the window
  // thread while it waits on something no handle stands for (see WaitResult
  // in platform/kernel_objects.h).
  virtual void AnswerSentMessages() = 0;
  virtual WindowHandle FindWindow(std::string_view className, std::string_view title) = 0;
  // EnumWindows: the top-level windows of the desktop, hidden ones included,
  // message-only ones not; empty when the system refuses.
  virtual std::vector<WindowHandle> EnumWindows() = 0;

  // Whether user32 exports SetLayeredWindowAttributes; looked up once.
  virtual bool HasLayeredWindowAttributes() = 0;
  virtual bool SetLayeredWindowAttributes(WindowHandle window, ColorRef colorKey,
                                          std::uint8_t alpha, std::uint32_t flags) = 0;

  // EnumDisplayMonitors with GetMonitorInfoA: every display, the primary
  // one first. Where the system has no such calls, the screen and the work
  // area (SPI_GETWORKAREA) as one; empty when even they fail.
  virtual std::vector<MonitorArea> Monitors() { return {}; }
  // ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW): `message`
  // reaches `window` from programs of lower integrity too, as it does when
  // this process is not elevated. Looked up at run time: false, and nothing
  // changed, where the system has no such call (before Windows 7) or
  // refuses.
  virtual bool AllowLowerIntegrityMessage(WindowHandle /*window*/, std::uint32_t /*message*/) {
    return false;
  }

  // Icon copies: CopyIcon of any process's icon, DestroyIcon of a copy.
  virtual IconHandle CopyIcon(IconHandle icon) = 0;
  virtual void DestroyIcon(IconHandle icon) = 0;
  // Icons of the program's own, destroyed with DestroyIcon; 0 when there is
  // none or the system refuses. From pixels (CreateIconIndirect); the first
  // icon of the executable file of the process (ExtractIconEx); a copy of
  // the system's application icon.
  virtual IconHandle CreateIconFromPixels(const IconPixels& pixels) {
    (void)pixels;
    return 0;
  }
  virtual IconHandle ExtractProcessIcon(std::uint32_t processId) {
    (void)processId;
    return 0;
  }
  virtual IconHandle CopyApplicationIcon() { return 0; }

  // GetMessagePos: where the pointer was on the screen when the message
  // the calling thread is handling was sent (the current position may have
  // moved on since).
  virtual ScreenPoint GetMessagePos() { return {}; }

  // GetDpiForWindow: the DPI the window is shown at (its monitor's, for a
  // program aware of each monitor's DPI); where the system has no such call,
  // the screen's DPI. 96 for a handle that is no window.
  virtual int GetDpiForWindow(WindowHandle window) {
    (void)window;
    return 96;
  }
};

}  // namespace corvelle
