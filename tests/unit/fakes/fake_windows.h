#pragma once
// In-memory windows: a table of windows with processes, classes, owners and
// styles; message windows with handlers; a log of posted messages.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace corvelle::fake {

struct FakeWindow {
  std::uint32_t processId = 0;
  std::string className;
  std::string title;
  WindowHandle owner = 0;
  std::int32_t exStyle = 0;
  IconHandle bigIcon = 0;    // WM_GETICON's answer
  IconHandle classIcon = 0;  // GCL_HICON
  MessageHandler handler;    // message windows only
};

struct PostedMessage {
  WindowHandle window;
  std::uint32_t message;
  WParam wParam;
  LParam lParam;
  bool operator==(const PostedMessage&) const = default;
};

struct LayeredCall {
  WindowHandle window;
  ColorRef colorKey;
  std::uint8_t alpha;
  std::uint32_t flags;
  bool operator==(const LayeredCall&) const = default;
};

class FakeWindows final : public IWindows {
 public:
  // The process id of message windows created through the interface.
  std::uint32_t ownProcessId = 1000;
  bool layeringAvailable = true;

  WindowHandle AddWindow(std::uint32_t processId, std::string className, std::string title = {},
                         WindowHandle owner = 0);
  void DestroyWindow(WindowHandle window) { windows_.erase(window); }
  FakeWindow& Window(WindowHandle window) { return windows_.at(window); }
  std::size_t WindowCount() const { return windows_.size(); }

  // Delivers queued posts to message windows, in order, until none is left.
  void DeliverPosted();

  std::vector<PostedMessage> posted;
  std::vector<LayeredCall> layeredCalls;
  std::vector<WindowHandle> redrawn;
  std::vector<WindowHandle> broughtToTop;
  std::vector<IconHandle> liveIconCopies;
  ScreenPoint messagePos;
  // Windows whose programs stopped answering: a timed send to one comes back
  // empty, and every call that would wait for one is counted.
  std::set<WindowHandle> hung;
  int waitsOnHung = 0;
  // AnswerSentMessages: how often it ran, and what a message sent to the
  // waiting thread meanwhile does.
  int answeredSent = 0;
  std::function<void()> sentWhileWaiting;

  std::unique_ptr<IMessageWindow> CreateMessageWindow(MessageHandler handler) override;
  LResult DefWindowProc(WindowHandle, std::uint32_t, WParam, LParam) override { return 0; }
  ScreenPoint GetMessagePos() override { return messagePos; }
  bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                   LParam lParam) override;
  LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                      LParam lParam) override;
  std::optional<LResult> SendMessageTimeout(WindowHandle window, std::uint32_t message,
                                            WParam wParam, LParam lParam,
                                            std::uint32_t timeoutMs) override;
  std::uint32_t RegisterWindowMessage(std::string_view name) override;
  bool IsWindow(WindowHandle window) override { return windows_.count(window) != 0; }
  std::uint32_t GetWindowThreadProcessId(WindowHandle window) override;
  WindowHandle GetWindow(WindowHandle window, std::uint32_t command) override;
  std::string GetClassName(WindowHandle window, std::size_t bufferChars) override;
  std::string GetWindowText(WindowHandle window) override;
  std::uint32_t GetClassLong(WindowHandle window, std::int32_t index) override;
  std::int32_t GetWindowLong(WindowHandle window, std::int32_t index) override;
  std::int32_t SetWindowLong(WindowHandle window, std::int32_t index, std::int32_t value) override;
  bool RedrawWindow(WindowHandle window, std::uint32_t flags) override;
  WindowHandle GetForegroundWindow() override { return foreground_; }
  // The system refuses the foreground to a process that the user is not
  // working in (another program took it since); while this is set every
  // request fails and the window in front stays.
  bool foregroundRefused = false;
  std::vector<WindowHandle> foregroundRequests;  // every request, granted or not
  // The user brings `window` to the front, which the system never refuses.
  void Activate(WindowHandle window) { foreground_ = window; }
  bool SetForegroundWindow(WindowHandle window) override {
    foregroundRequests.push_back(window);
    if (foregroundRefused) return false;
    foreground_ = window;
    return window != 0;
  }
  bool BringWindowToTop(WindowHandle window) override {
    if (hung.count(window) != 0) ++waitsOnHung;
    return BringWindowToTopAsync(window);
  }
  bool BringWindowToTopAsync(WindowHandle window) override {
    broughtToTop.push_back(window);
    return IsWindow(window);
  }
  void AnswerSentMessages() override {
    ++answeredSent;
    if (sentWhileWaiting) sentWhileWaiting();
  }
  bool ShowWindow(WindowHandle window, int command) override;
  bool ShowWindowAsync(WindowHandle window, int command) override;
  WindowHandle FindWindow(std::string_view className, std::string_view title) override;
  // Every window of the table, in handle order: the fake has no child windows.
  std::vector<WindowHandle> EnumWindows() override;
  bool HasLayeredWindowAttributes() override { return layeringAvailable; }
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef colorKey, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  IconHandle CopyIcon(IconHandle icon) override;
  void DestroyIcon(IconHandle icon) override;
  IconHandle CreateIconFromPixels(const IconPixels& pixels) override;
  IconHandle ExtractProcessIcon(std::uint32_t processId) override;
  IconHandle CopyApplicationIcon() override;

  // Icons of other processes cannot be copied (as under Wine): CopyIcon of
  // any icon but one this program made answers 0.
  bool foreignIconsRefused = false;
  // Processes whose executable file holds an icon; the application icon.
  std::set<std::uint32_t> processesWithIcon;
  bool applicationIconRefused = false;
  // Where each icon this program made came from: "copy of 0x…", "pixels
  // WxH", "exe of PID", "application".
  std::map<IconHandle, std::string> iconOrigin;
  std::map<IconHandle, IconPixels> iconPixels;

  std::map<WindowHandle, int> shown;  // last ShowWindow command per window

  // The DPI every window is shown at, unless `windowDpi` names its own.
  int dpi = 96;
  std::map<WindowHandle, int> windowDpi;
  int GetDpiForWindow(WindowHandle window) override {
    const auto found = windowDpi.find(window);
    return found != windowDpi.end() ? found->second : dpi;
  }

  // The displays, the primary one first; none unless a test sets them.
  std::vector<MonitorArea> monitors;
  std::vector<MonitorArea> Monitors() override { return monitors; }
  // The messages each window lets through from programs of lower
  // integrity; a system without the call refuses every request.
  std::map<WindowHandle, std::set<std::uint32_t>> lowerIntegrityAllowed;
  bool messageFilterAvailable = true;
  bool AllowLowerIntegrityMessage(WindowHandle window, std::uint32_t message) override {
    if (!messageFilterAvailable || !IsWindow(window)) return false;
    lowerIntegrityAllowed[window].insert(message);
    return true;
  }

 private:
  std::map<WindowHandle, FakeWindow> windows_;
  std::map<std::string, std::uint32_t, std::less<>> registeredMessages_;
  WindowHandle nextHandle_ = 0x10010;
  IconHandle nextIcon_ = 0x70000;
  IconHandle NewIcon(std::string origin);
  WindowHandle foreground_ = 0;
  std::size_t delivered_ = 0;
};

}  // namespace corvelle::fake
