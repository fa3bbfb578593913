#pragma once
// TTimer: the framework's timer of the user-interface thread. It runs while
// it is enabled, has a non-zero interval and a handler; changing any of these
// restarts the count. A one-shot use disables it in its handler. Its
// handler's exceptions reach the application's error handler: along the
// owner chain, or through HandleUnownedException for an unowned timer.

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/component.h"
#include "platform/timers.h"

namespace corvelle {

class TTimer : public TComponent {
 public:
  explicit TTimer(ITimers& timers, std::uint32_t intervalMs = 1000, bool enabled = true);
  std::string_view ClassName() const override { return "TTimer"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t intervalMs);
  void SetOnTimer(std::function<void()> handler);

 private:
  void Update();
  void Tick();

  ITimers& timers_;
  std::uint32_t interval_;
  bool enabled_;
  std::function<void()> onTimer_;
  std::unique_ptr<ITimerSlot> slot_;
};

}  // namespace corvelle
