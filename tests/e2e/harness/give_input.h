#pragma once
// Giving input that X or Wine may drop, without ever giving it twice.
//
// Input sent while the focus moves, or while a loaded machine stalls, can be
// lost without a trace; input that arrived can also show its effect late.
// Most input in the Wine suites toggles a state (a box, a window shown or
// hidden) or adds to a log that is compared whole, so giving it again merely
// because its effect is late would undo or double it. GiveInput therefore
// gives input again only when, after a generous wait, the effect is absent
// AND the trace of the input's arrival is unchanged since before the first
// try: the input provably did not arrive.

#include <chrono>
#include <functional>
#include <string>

namespace corvelle::e2e {

struct InputStep {
  // Gives the input once (a click, keys typed); false when the system did not
  // take it.
  std::function<bool()> give;
  // The effect awaited.
  std::function<bool()> effect;
  // A picture of what the input changes as soon as it arrives, even when
  // the effect is late or turns out wrong: the grid row's state, the count
  // of a spy's events or of a client's log lines, a window's visibility.
  // Any difference from the picture taken before the first try means the
  // input arrived, and it is not given again.
  std::function<std::string()> trace;
};

// How long the effect is awaited after each try, and how many tries there are.
inline constexpr std::chrono::milliseconds kInputWait = std::chrono::seconds(10);
inline constexpr int kInputTries = 3;

// True once `step.effect` holds. Gives the input at most kInputTries times,
// each time only after the effect and any change of `step.trace` stayed
// absent for `wait`; once the trace has changed it only waits for the effect
// (another `wait`). False when `give` failed or the effect never came.
bool GiveInput(const InputStep& step, std::chrono::milliseconds wait = kInputWait);

}  // namespace corvelle::e2e
