#pragma once
// What the hook remembers of the program's answers about this process's own
// icons, so that it can answer for them itself while the program cannot be
// asked (it is frozen, or a report just timed out): a modify, a repeated add
// or a version of an icon the program last held back stays held back; a
// delete passes and forgets the icon; the calls of every other icon pass.
// Portable and free of locks and allocation: the hook keeps one per process
// behind a lock of its own.
//
// Icons the program last let through are remembered too, as shown: the
// program also answers 1 to the repeated add of an icon that is in the
// notification area, and that answer must not make it held back. The table
// is small and fixed; when it is full, the shown icon used longest ago makes
// room first, then the held-back one used longest ago. Forgetting an icon
// only lets its calls pass as they did before anything was remembered.

#include <cstddef>
#include <cstdint>

#include "hook/notify_capture.h"

namespace corvelle::hook {

class HeldIcons {
 public:
  static constexpr std::size_t kCapacity = 64;

  // The program at window `host` answered the report of `message` for the
  // icon (window, id): `kept` when it answered 1. The answers of another
  // host than the last one's replace everything remembered.
  void Answered(std::uint32_t host, std::uint32_t message, std::uint32_t window, std::uint32_t id,
                bool kept) {
    if (host != host_) Forget(host);
    if (message == kNotifyDelete) {
      Remove(window, id);
      return;
    }
    if (!Remembers(message)) return;
    Entry* entry = Find(window, id);
    // A repeated add of a shown icon is kept because the notification area
    // has the icon already, not because the program holds it back.
    if (kept && message == kNotifyAdd && entry != nullptr && entry->state == kShown) {
      Touch(*entry);
      return;
    }
    const std::uint8_t state = kept ? kHeld : kShown;
    if (entry == nullptr) entry = MakeRoom(state);
    if (entry == nullptr) return;
    entry->window = window;
    entry->id = id;
    entry->state = state;
    Touch(*entry);
  }

  // The answer for `message` about (window, id) while the program at `host`
  // cannot be asked: true keeps the call from the notification area.
  bool KeepsUnasked(std::uint32_t host, std::uint32_t message, std::uint32_t window,
                    std::uint32_t id) {
    if (host != host_ || host == 0) return false;
    Entry* entry = Find(window, id);
    if (entry == nullptr) return false;
    if (message == kNotifyDelete) {
      *entry = Entry{};
      return false;
    }
    if (!Remembers(message) || entry->state != kHeld) return false;
    Touch(*entry);
    return true;
  }

 private:
  static constexpr std::uint8_t kFree = 0;
  static constexpr std::uint8_t kShown = 1;
  static constexpr std::uint8_t kHeld = 2;

  struct Entry {
    std::uint32_t window = 0;
    std::uint32_t id = 0;
    std::uint32_t used = 0;
    std::uint8_t state = kFree;
  };

  static constexpr bool Remembers(std::uint32_t message) {
    return message == kNotifyAdd || message == kNotifyModify || message == kNotifySetVersion;
  }

  void Forget(std::uint32_t host) {
    for (Entry& entry : entries_) entry = Entry{};
    host_ = host;
  }

  Entry* Find(std::uint32_t window, std::uint32_t id) {
    for (Entry& entry : entries_) {
      if (entry.state != kFree && entry.window == window && entry.id == id) return &entry;
    }
    return nullptr;
  }

  void Remove(std::uint32_t window, std::uint32_t id) {
    if (Entry* entry = Find(window, id)) *entry = Entry{};
  }

  void Touch(Entry& entry) { entry.used = ++clock_; }

  // A free entry, else the one to give up for an icon in `state`: a shown
  // icon never pushes out a held-back one.
  Entry* MakeRoom(std::uint8_t state) {
    Entry* oldestShown = nullptr;
    Entry* oldestHeld = nullptr;
    for (Entry& entry : entries_) {
      if (entry.state == kFree) return &entry;
      Entry*& oldest = entry.state == kShown ? oldestShown : oldestHeld;
      if (oldest == nullptr || Older(entry, *oldest)) oldest = &entry;
    }
    if (oldestShown != nullptr) return oldestShown;
    return state == kHeld ? oldestHeld : nullptr;
  }

  // Older by use, counted so that the clock may wrap.
  bool Older(const Entry& a, const Entry& b) const { return clock_ - a.used > clock_ - b.used; }

  Entry entries_[kCapacity];
  std::uint32_t host_ = 0;
  std::uint32_t clock_ = 0;
};

}  // namespace corvelle::hook
