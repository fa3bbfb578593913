#pragma once
// TraySpy: what reached the notification area, whoever sent it.
//
// Under Wine every process's Shell_NotifyIconA/W ends in a WM_COPYDATA sent
// to the first top-level window of class "Shell_TrayWnd". The spy owns such a
// window (topmost, so it is found before Wine's own taskbar) on a thread of
// its own and records each call. Start it before the programs under test; it
// can broadcast "TaskbarCreated" so that programs already running add their
// icons again. This is a fixture for Wine only: Windows uses another layout.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"
#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {

// Whether two colours (0xRRGGBB, or B, G, R in memory order: the test is the
// same) differ by no more than 8 in each channel, as drawing may round.
bool NearColour(std::uint32_t a, std::uint32_t b);

struct TrayEvent {
  std::uint32_t message = 0;  // NIM_ADD 0, NIM_MODIFY 1, NIM_DELETE 2, ...
  WindowHandle sender = 0;    // the caller's window as WM_COPYDATA's wParam
  WindowHandle window = 0;    // hWnd of the record
  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::uint32_t callbackMessage = 0;  // when NIF_MESSAGE
  std::string tip;                    // UTF-8, when NIF_TIP
  std::uint32_t iconWidth = 0;        // of the icon bits an add or modify carries
  std::uint32_t iconHeight = 0;
  // The icon's colour pixels (0xAARRGGBB, rows top-down) where it has 32
  // bits a pixel; empty otherwise.
  std::vector<std::uint32_t> iconColour;
  std::uint32_t version = 0;  // uVersion of NIM_SETVERSION

  // How many of the icon's pixels are `rgb` (0xRRGGBB) give or take a little.
  std::size_t PixelsOf(std::uint32_t rgb) const;

  bool Is(std::uint32_t nim, WindowHandle hwnd, std::uint32_t uid) const {
    return message == nim && window == hwnd && id == uid;
  }
};

// "add 0x00010062/1 flags=7 msg=0x4ad icon=32x32 tip='Corvelle'" (and
// " version=4" for NIM_SETVERSION): for failure messages.
std::string Describe(const TrayEvent& event);
std::string Describe(const std::vector<TrayEvent>& events);

class TraySpy {
 public:
  // Throws std::runtime_error when the window cannot be made.
  TraySpy();
  ~TraySpy();
  TraySpy(const TraySpy&) = delete;
  TraySpy& operator=(const TraySpy&) = delete;

  WindowHandle Handle() const { return handle_; }

  std::vector<TrayEvent> Events() const;
  // The events of one icon, in arrival order.
  std::vector<TrayEvent> EventsOf(WindowHandle window, std::uint32_t id) const;
  void Clear();

  // Waits (pumping the caller's messages) until `condition` holds for the
  // events recorded so far.
  bool WaitFor(const std::function<bool(const std::vector<TrayEvent>&)>& condition,
               std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // Waits until the icon has had at least `count` events.
  bool WaitForCount(WindowHandle window, std::uint32_t id, std::size_t count,
                    std::chrono::milliseconds timeout = kDefaultTimeout) const;

  // What the callers' Shell_NotifyIcon returns from now on (TRUE at first).
  void SetAnswer(bool answer);
  // Tells every top-level window that the taskbar was (re)created.
  void BroadcastTaskbarCreated() const;

 private:
  class Window;
  void Run(std::promise<WindowHandle>& ready);
  void Record(TrayEvent event);

  mutable std::mutex mutex_;
  std::vector<TrayEvent> events_;
  bool answer_ = true;
  std::uint32_t threadId_ = 0;
  WindowHandle handle_ = 0;
  std::thread thread_;
};

}  // namespace corvelle::e2e
