/*
 * Plays the notification area for Wine: a Shell_TrayWnd window on a thread of its own decodes each
 * WM_COPYDATA record into a TrayEvent and returns the current answer, while the test's thread
 * reads copies of the events under the mutex and polls them with WaitUntil. The constructor waits
 * on a promise the thread fulfils once the window exists; the destructor ends that thread's loop
 * with WM_QUIT.
 */
#include "tests/e2e/harness/tray_spy.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/win32/handle_cast.h"
#include "platform/win32/window_base.h"
#include "tests/e2e/harness/paths.h"

namespace corvelle::e2e {
namespace {

// Wine's platform-independent copy of a notify-icon record.
constexpr std::size_t kOffsetWindow = 0;
constexpr std::size_t kOffsetId = 4;
constexpr std::size_t kOffsetFlags = 8;
constexpr std::size_t kOffsetCallback = 12;
constexpr std::size_t kOffsetTip = 16;
constexpr std::size_t kTipUnits = 128;
// After the tip, dwState, dwStateMask and the 256-unit balloon text.
constexpr std::size_t kOffsetVersion = 792;
constexpr std::size_t kOffsetIconWidth = 944;
constexpr std::size_t kOffsetIconHeight = 948;
constexpr std::size_t kOffsetIconPlanes = 952;
constexpr std::size_t kOffsetIconBits = 956;
constexpr std::size_t kHeaderSize = 960;

// A field that does not fit wholly within `size` reads as 0, so a short record, or a null one with
// size 0, leaves its later fields zero.
std::uint32_t ReadU32(const unsigned char* data, std::size_t size, std::size_t offset) {
  std::uint32_t value = 0;
  if (offset + sizeof value <= size) std::memcpy(&value, data + offset, sizeof value);
  return value;
}

const char* MessageName(std::uint32_t message) {
  switch (message) {
    case NIM_ADD: return "add";
    case NIM_MODIFY: return "modify";
    case NIM_DELETE: return "delete";
    case NIM_SETFOCUS: return "setfocus";
    case NIM_SETVERSION: return "setversion";
    default: return "nim?";
  }
}

// After the header come the mask's bits (one a pixel, in 16-bit units),
// then the colour's, as the caller's bitmaps hold them.
void ReadColour(const unsigned char* data, std::size_t size, TrayEvent& event) {
  if (ReadU32(data, size, kOffsetIconPlanes) != 1 || ReadU32(data, size, kOffsetIconBits) != 32) {
    return;
  }
  const std::size_t count = std::size_t{event.iconWidth} * event.iconHeight;
  // Beyond 256 by 256 pixels the icon is ignored, which also keeps the byte counts below from
  // overflowing.
  if (count == 0 || count > 256 * 256) return;
  // One mask bit a pixel, rounded up to whole 16-bit units: 32x32 gives 1024 bits, (1024 + 15) /
  // 16 * 2 = 128 bytes; 3x3 gives 2 bytes.
  const std::size_t maskBytes = (count + 15) / 16 * 2;
  // A 32x32 icon needs 960 + 128 + 4096 = 5184 bytes; any shorter record leaves iconColour empty.
  if (kHeaderSize + maskBytes + count * 4 > size) return;
  event.iconColour.resize(count);
  std::memcpy(event.iconColour.data(), data + kHeaderSize + maskBytes, count * 4);
}

}  // namespace

bool NearColour(std::uint32_t a, std::uint32_t b) {
  // Only the three low bytes are compared, so an icon pixel's alpha is ignored: 0x102030 and
  // 0x182838 are near, 0x102030 and 0x192030 are not.
  for (int shift = 0; shift < 24; shift += 8) {
    const int difference =
        static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference > 8 || difference < -8) return false;
  }
  return true;
}

std::size_t TrayEvent::PixelsOf(std::uint32_t rgb) const {
  return static_cast<std::size_t>(
      std::count_if(iconColour.begin(), iconColour.end(),
                    [&](std::uint32_t pixel) { return NearColour(pixel, rgb); }));
}

std::string Describe(const TrayEvent& event) {
  char text[160];
  // The fixed part may be cut at 160 characters; the tip is appended afterwards, whole.
  std::snprintf(text, sizeof text, "%s 0x%08x/%u flags=%u msg=0x%x icon=%ux%u tip='",
                MessageName(event.message), event.window, event.id, event.flags,
                event.callbackMessage, event.iconWidth, event.iconHeight);
  std::string described = text + event.tip + "'";
  if (event.message == NIM_SETVERSION) described += " version=" + std::to_string(event.version);
  return described;
}

std::string Describe(const std::vector<TrayEvent>& events) {
  if (events.empty()) return "(nothing reached the notification area)";
  std::string text;
  for (const TrayEvent& event : events) text += "\n  " + Describe(event);
  return text;
}

class TraySpy::Window final : public win32::WindowBase {
 public:
  explicit Window(TraySpy& spy) : spy_(spy) {
    Create({.className = "Shell_TrayWnd",
            .title = "",
            .exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
            .style = WS_POPUP});
  }
  ~Window() override { Destroy(); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_COPYDATA) return Default(message, wParam, lParam);
    const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* data = static_cast<const unsigned char*>(block->lpData);
    // A null lpData counts as an empty record whatever cbData says, so every field reads as 0.
    const std::size_t size = data == nullptr ? 0 : block->cbData;
    TrayEvent event;
    event.message = static_cast<std::uint32_t>(block->dwData);
    event.sender = win32::ToNumber(reinterpret_cast<HWND>(wParam));
    event.window = ReadU32(data, size, kOffsetWindow);
    event.id = ReadU32(data, size, kOffsetId);
    event.flags = ReadU32(data, size, kOffsetFlags);
    event.callbackMessage = ReadU32(data, size, kOffsetCallback);
    // The tip is read only when its whole 128-unit field is present, and it ends at the first null
    // or after 128 units.
    if (size >= kOffsetTip + kTipUnits * 2) {
      const auto* tip = reinterpret_cast<const wchar_t*>(data + kOffsetTip);
      event.tip = Narrow(std::wstring_view(tip, wcsnlen(tip, kTipUnits)));
    }
    if (event.message == NIM_SETVERSION) event.version = ReadU32(data, size, kOffsetVersion);
    if (size > kHeaderSize) {
      event.iconWidth = ReadU32(data, size, kOffsetIconWidth);
      event.iconHeight = ReadU32(data, size, kOffsetIconHeight);
      ReadColour(data, size, event);
    }
    // The event is stored before the answer is read; each takes the mutex on its own, so the
    // caller gets the answer in force at that moment.
    spy_.Record(std::move(event));
    std::lock_guard lock(spy_.mutex_);
    return spy_.answer_ ? TRUE : FALSE;
  }

  TraySpy& spy_;
};

TraySpy::TraySpy() {
  std::promise<WindowHandle> ready;
  auto created = ready.get_future();
  thread_ = std::thread([this, &ready] { Run(ready); });
  try {
    // Run touches `ready` only until the future turns ready, so the promise may leave scope once
    // get() returns; when making the window failed, get() rethrows and the thread, already
    // returning, is joined first.
    handle_ = created.get();
  } catch (...) {
    thread_.join();
    throw;
  }
}

TraySpy::~TraySpy() {
  ::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

void TraySpy::Run(std::promise<WindowHandle>& ready) {
  threadId_ = ::GetCurrentThreadId();
  std::unique_ptr<Window> window;
  try {
    // The window is made on this thread, so its messages, the WM_COPYDATA sends included, are
    // dispatched by the loop below.
    window = std::make_unique<Window>(*this);
  } catch (...) {
    ready.set_exception(std::current_exception());
    return;
  }
  // The queue must exist before the owner may post WM_QUIT to it.
  MSG message;
  ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  ready.set_value(win32::FromHwnd(window->hwnd()));
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

void TraySpy::Record(TrayEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<TrayEvent> TraySpy::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<TrayEvent> TraySpy::EventsOf(WindowHandle window, std::uint32_t id) const {
  std::vector<TrayEvent> result;
  for (TrayEvent& event : Events()) {
    if (event.window == window && event.id == id) result.push_back(std::move(event));
  }
  return result;
}

void TraySpy::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

bool TraySpy::WaitFor(const std::function<bool(const std::vector<TrayEvent>&)>& condition,
                      std::chrono::milliseconds timeout) const {
  // Each poll hands `condition` a fresh copy of the events, taken under the mutex.
  return WaitUntil([&] { return condition(Events()); }, timeout);
}

bool TraySpy::WaitForCount(WindowHandle window, std::uint32_t id, std::size_t count,
                           std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return EventsOf(window, id).size() >= count; }, timeout);
}

void TraySpy::SetAnswer(bool answer) {
  std::lock_guard lock(mutex_);
  answer_ = answer;
}

// Posting returns at once, without waiting for any window to handle the registered message.
void TraySpy::BroadcastTaskbarCreated() const {
  ::PostMessageA(HWND_BROADCAST, ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
}

}  // namespace corvelle::e2e
