#pragma once
// When the hook's reporting switch was on, polled on a thread of its own:
// an interval runs from the first look that saw it on to the last one, so a
// call wholly inside one was made with the switch on. Header-only, for the
// suites and the timing programs alike; times are performance-counter ticks.

#include "platform/win32/win32_api.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process_contracts.h"
#include "platform/win32/handles.h"

namespace corvelle::e2e {

inline std::int64_t PerformanceNow() {
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

inline bool ReportingSwitchOn() {
  const win32::UniqueEvent event(::OpenEventA(SYNCHRONIZE, FALSE, HookReportingSwitchName));
  return event && ::WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
}

class SwitchWatch {
 public:
  SwitchWatch() : thread_([this] { Run(); }) {}
  ~SwitchWatch() {
    stop_ = true;
    thread_.join();
  }
  SwitchWatch(const SwitchWatch&) = delete;
  SwitchWatch& operator=(const SwitchWatch&) = delete;

  bool On() {
    const std::lock_guard lock(lock_);
    return on_;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> Intervals() {
    const std::lock_guard lock(lock_);
    auto result = intervals_;
    if (on_) result.emplace_back(since_, last_);
    return result;
  }

 private:
  void Run() {
    while (!stop_) {
      // Seen on, the switch was on from before the look to after it: a
      // stretch starts after the look and ends before it.
      const std::int64_t before = PerformanceNow();
      const bool on = ReportingSwitchOn();
      const std::int64_t after = PerformanceNow();
      {
        const std::lock_guard lock(lock_);
        if (on && !on_) since_ = after;
        if (!on && on_) intervals_.emplace_back(since_, last_);
        if (on) last_ = before;
        on_ = on;
      }
      ::Sleep(2);
    }
  }

  std::mutex lock_;
  std::vector<std::pair<std::int64_t, std::int64_t>> intervals_;
  std::int64_t since_ = 0;
  std::int64_t last_ = 0;
  bool on_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace corvelle::e2e
