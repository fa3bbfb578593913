/*
 * Keeps each held combination in a map from the combination to the window and id that registered
 * it. A combination is refused when it is taken elsewhere or already held here. Every register and
 * unregister call is logged, whether it succeeds or not.
 */
#include "tests/unit/fakes/fake_hotkeys.h"

#include <algorithm>

namespace corvelle::fake {

bool FakeHotKeys::RegisterHotKey(WindowHandle window, std::int32_t id, std::uint32_t modifiers,
                                 std::uint32_t virtualKey) {
  calls.push_back({true, window, id, modifiers, virtualKey});
  const Combination combination{modifiers, virtualKey};
  // Registering the same combination again, even under the same window and id, fails as already
  // held.
  if (takenElsewhere.count(combination) != 0 || registered_.count(combination) != 0) return false;
  // The system also refuses a second combination under the same window and id.
  for (const auto& [_, owner] : registered_) {
    if (owner == std::pair{window, id}) return false;
  }
  registered_[combination] = {window, id};
  return true;
}

bool FakeHotKeys::UnregisterHotKey(WindowHandle window, std::int32_t id) {
  calls.push_back({false, window, id, 0, 0});
  // At most one entry can hold a given window and id, since RegisterHotKey refuses a second, so
  // the first one found is the only one.
  for (auto it = registered_.begin(); it != registered_.end(); ++it) {
    if (it->second == std::pair{window, id}) {
      registered_.erase(it);
      return true;
    }
  }
  return false;
}

std::size_t FakeHotKeys::RegisterCalls() const {
  // Failed registrations are counted too.
  return static_cast<std::size_t>(
      std::count_if(calls.begin(), calls.end(), [](const HotKeyCall& c) { return c.registering; }));
}

}  // namespace corvelle::fake
