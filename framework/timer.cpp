#include "framework/timer.h"

#include <exception>
#include <utility>

#include "framework/forms.h"

namespace corvelle {

TTimer::TTimer(ITimers& timers, std::uint32_t intervalMs, bool enabled)
    : timers_(timers), interval_(intervalMs), enabled_(enabled) {}

const TPropertyTable& TTimer::Table() {
  static const TPropertyTable table(&TComponent::Table(), {{"Enabled", TPropertyKind::Boolean},
                                                           {"Interval", TPropertyKind::Integer}});
  return table;
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(std::uint32_t intervalMs) {
  if (intervalMs == interval_) return;
  interval_ = intervalMs;
  Update();
}

void TTimer::SetOnTimer(std::function<void()> handler) {
  onTimer_ = std::move(handler);
  Update();
}

void TTimer::Update() {
  slot_.reset();
  if (!enabled_ || interval_ == 0 || !onTimer_) return;
  // The handler may destroy this timer; the slot then goes with it and the
  // platform must not touch it again, which every ITimers guarantees.
  slot_ = timers_.StartTimer(interval_, [this] { Tick(); });
}

void TTimer::Tick() {
  if (Owner() == nullptr) {
    try {
      onTimer_();
    } catch (...) {
      HandleUnownedException(std::current_exception());
    }
    return;
  }
  // Copied: the handler may replace itself or free the timer.
  const std::function<void()> handler = onTimer_;
  Guarded(handler);
}

}  // namespace corvelle
