#pragma once
// The system's hot-key table in memory: a combination belongs to at most one
// registration, as RegisterHotKey enforces across all programs.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/hotkeys.h"

namespace corvelle::fake {

struct HotKeyCall {
  bool registering;  // false: UnregisterHotKey
  WindowHandle window;
  std::int32_t id;
  std::uint32_t modifiers;   // register only
  std::uint32_t virtualKey;  // register only
  bool operator==(const HotKeyCall&) const = default;
};

class FakeHotKeys final : public IHotKeys {
 public:
  using Combination = std::pair<std::uint32_t, std::uint32_t>;  // modifiers, virtual key

  // Combinations that another program holds: registering them fails.
  std::set<Combination> takenElsewhere;
  std::vector<HotKeyCall> calls;

  bool RegisterHotKey(WindowHandle window, std::int32_t id, std::uint32_t modifiers,
                      std::uint32_t virtualKey) override;
  bool UnregisterHotKey(WindowHandle window, std::int32_t id) override;

  bool IsRegistered(std::uint32_t modifiers, std::uint32_t virtualKey) const {
    return registered_.count({modifiers, virtualKey}) != 0;
  }
  std::size_t RegisteredCount() const { return registered_.size(); }
  std::size_t RegisterCalls() const;

 private:
  std::map<Combination, std::pair<WindowHandle, std::int32_t>> registered_;
};

}  // namespace corvelle::fake
