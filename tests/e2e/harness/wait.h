#pragma once
// Waiting in Wine tests: on conditions, with a bounded time-out, never on a
// fixed sleep. The waiting thread keeps pumping its own messages, so windows
// it owns (a tray icon's message window, a timer) go on working meanwhile.

#include <chrono>
#include <functional>

namespace corvelle::e2e {

using namespace std::chrono_literals;

// Generous: a loaded two-core machine running Wine can stall for seconds.
inline constexpr std::chrono::milliseconds kDefaultTimeout = 10s;

// True as soon as `condition` holds; false when `timeout` passes first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kDefaultTimeout);

// True when `condition` holds at every look during `period`; false as soon
// as it fails. For "still so a second later": bounded, and no sleep stands
// in for the condition.
bool HoldsFor(const std::function<bool()>& condition, std::chrono::milliseconds period);

// Dispatches every message queued for the calling thread.
void PumpMessages();

}  // namespace corvelle::e2e
