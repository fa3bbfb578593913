#pragma once
// A virtual clock: timers fire only when a test advances time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/timers.h"

namespace corvelle::fake {

class FakeTimers final : public ITimers {
 public:
  // Day number of the virtual clock's start (2026-12-13 by default).
  double firstDay = 46369;

  std::unique_ptr<ITimerSlot> StartTimer(std::uint32_t intervalMs,
                                         std::function<void()> onTick) override;
  double Today() override { return firstDay + static_cast<double>(now_ / kMsPerDay); }
  std::uint32_t TickCount() override { return static_cast<std::uint32_t>(now_); }
  // The calling thread blocks: time passes, but no timer of it can fire.
  void Sleep(std::uint32_t ms) override;

  // Moves the clock on by `ms`, firing every timer that comes due, in order.
  void Advance(std::uint64_t ms);
  void AdvanceDays(int days) { Advance(static_cast<std::uint64_t>(days) * kMsPerDay); }
  std::uint64_t Now() const { return now_; }
  std::size_t ActiveTimers() const { return timers_.size(); }

  std::vector<std::uint32_t> sleeps;

  static constexpr std::uint64_t kMsPerDay = 86'400'000;

 private:
  struct Entry {
    std::uint32_t interval;
    std::uint64_t due;
    std::function<void()> onTick;
  };
  friend class FakeTimerSlot;

  std::map<std::uint64_t, Entry> timers_;  // by id, in creation order
  std::uint64_t nextId_ = 1;
  std::uint64_t now_ = 0;
};

}  // namespace corvelle::fake
