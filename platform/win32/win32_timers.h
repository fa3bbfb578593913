#pragma once
// Thread timers of user32 (SetTimer without a window) and the clock.

#include "platform/timers.h"

namespace corvelle::win32 {

class Win32Timers final : public ITimers {
 public:
  // The timer fires on the calling thread while it pumps messages; the slot
  // must be destroyed on that same thread.
  std::unique_ptr<ITimerSlot> StartTimer(std::uint32_t intervalMs,
                                         std::function<void()> onTick) override;
  double Today() override;
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
};

}  // namespace corvelle::win32
