#include "tests/unit/fakes/fake_timers.h"

#include <limits>

namespace corvelle::fake {

class FakeTimerSlot final : public ITimerSlot {
 public:
  FakeTimerSlot(FakeTimers& timers, std::uint64_t id) : timers_(timers), id_(id) {}
  ~FakeTimerSlot() override { timers_.timers_.erase(id_); }

 private:
  FakeTimers& timers_;
  std::uint64_t id_;
};

std::unique_ptr<ITimerSlot> FakeTimers::StartTimer(std::uint32_t intervalMs,
                                                   std::function<void()> onTick) {
  const std::uint64_t id = nextId_++;
  timers_[id] = Entry{intervalMs, now_ + intervalMs, std::move(onTick)};
  return std::make_unique<FakeTimerSlot>(*this, id);
}

void FakeTimers::Sleep(std::uint32_t ms) {
  sleeps.push_back(ms);
  now_ += ms;
}

void FakeTimers::Advance(std::uint64_t ms) {
  const std::uint64_t end = now_ + ms;
  for (;;) {
    // The earliest due timer; ties fire in creation order, as a message
    // queue would deliver them.
    std::uint64_t nextId = 0;
    std::uint64_t nextDue = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [id, entry] : timers_) {
      if (entry.due < nextDue) {
        nextDue = entry.due;
        nextId = id;
      }
    }
    if (nextId == 0 || nextDue > end) break;
    if (nextDue > now_) now_ = nextDue;
    Entry& entry = timers_.at(nextId);
    // A late timer fires once, as WM_TIMER does, and then keeps its rhythm.
    entry.due = now_ + entry.interval;
    auto onTick = entry.onTick;  // the slot may be destroyed inside
    onTick();
  }
  now_ = end;
}

}  // namespace corvelle::fake
