#pragma once
// Timers of the user-interface thread and the clock.

#include <cstdint>
#include <functional>
#include <memory>

namespace corvelle {

// A running periodic timer; destroying it stops it, and its callback is never
// called afterwards.
class ITimerSlot {
 public:
  virtual ~ITimerSlot() = default;
};

class ITimers {
 public:
  virtual ~ITimers() = default;

  // Calls `onTick` every `intervalMs` on the calling (UI) thread.
  virtual std::unique_ptr<ITimerSlot> StartTimer(std::uint32_t intervalMs,
                                                 std::function<void()> onTick) = 0;

  // Today's local date as a day number: whole days since 30 December 1899.
  virtual double Today() = 0;
  virtual std::uint32_t TickCount() = 0;
  // Blocks the calling thread.
  virtual void Sleep(std::uint32_t ms) = 0;
};

}  // namespace corvelle
