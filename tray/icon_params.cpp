#include "tray/icon_params.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "support/dates.h"
#include "support/registry.h"

// Registry layout under keyPath: one subkey per entry, named by its position
// (0, 1, 2 ...) at save time, each with five string values written in this
// order: ExeName, IconState (decimal), Order (decimal, the position again),
// ClassName, LastAccessTime (day number in FloatToStr's form).

namespace corvelle {
namespace {

constexpr std::int32_t kFirstOrder = 100000000;
constexpr std::int32_t kLoadingOrder = 1000000;

// Blank means nothing but spaces and control characters.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

constexpr auto kByOrder = [](const auto& a, const auto& b) {
  return a.entry->Order < b.entry->Order;
};

// Leaves the registry object with no key open, also when reading or writing
// throws.
struct KeyCloser {
  TRegistry& registry;
  ~KeyCloser() { registry.CloseKey(); }
};

}  // namespace

void TIconParams::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
}

TQvIconParam& TIconParams::Items(int index) {
  CheckIndex(index);
  return *items_[static_cast<std::size_t>(index)].entry;
}

int TIconParams::PositionOf(const Indexed& indexed) {
  if (indexed.position < positionsValidBelow_) return indexed.position;
  for (int i = positionsValidBelow_; i < Count(); ++i) {
    items_[static_cast<std::size_t>(i)].indexed->position = i;
  }
  positionsValidBelow_ = Count();
  return indexed.position;
}

// Every entry from `first` on may have moved; the ones before have not.
void TIconParams::PositionsChangedFrom(int first) {
  positionsValidBelow_ = std::min(positionsValidBelow_, first);
}

void TIconParams::IndexEntry(Listed& listed) {
  const auto it = index_.emplace(platform_.system.AnsiUpper(listed.entry->ExeName),
                                 Indexed{listed.entry.get(), listed.entry->ExeName, {}, 0});
  listed.indexed = &it->second;
}

void TIconParams::RebuildIndex() {
  index_.clear();
  for (Listed& listed : items_) IndexEntry(listed);
  PositionsChangedFrom(0);
}

void TIconParams::Insert(int at, std::unique_ptr<TQvIconParam> entry) {
  const bool appended = at == Count();
  const auto place = items_.insert(items_.begin() + at, Listed{std::move(entry), nullptr});
  try {
    IndexEntry(*place);
  } catch (...) {
    items_.erase(place);
    throw;
  }
  place->indexed->position = at;
  if (appended && positionsValidBelow_ == at) {
    positionsValidBelow_ = Count();
  } else {
    PositionsChangedFrom(at);
  }
}

// The index found the entry by the query's upper-case form; the locale has
// the last word, asked once per spelling. An entry renamed behind the list's
// back is found only by a name the same as its new one.
TIconParams::Match TIconParams::Matches(Indexed& indexed, std::string_view name) {
  const std::string& exeName = indexed.entry->ExeName;
  const bool renamed = exeName != indexed.indexedName;
  if (!renamed && indexed.confirmedQuery.size() == name.size() && indexed.confirmedQuery == name) {
    return Match::kSame;
  }
  if (exeName == name) return Match::kSame;
  if (platform_.system.AnsiSameText(exeName, name)) {
    if (!renamed) indexed.confirmedQuery.assign(name);
    return Match::kSame;
  }
  return renamed ? Match::kRenamed : Match::kOther;
}

bool TIconParams::FindByExeName(std::string_view name, int& index) {
  index = -1;
  platform_.system.AnsiUpperInto(name, queryKey_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool renamed = false;
    const auto [first, last] = index_.equal_range(queryKey_);
    for (auto it = first; it != last; ++it) {
      const Match match = Matches(it->second, name);
      if (match != Match::kSame) {
        renamed = renamed || match == Match::kRenamed;
        continue;
      }
      const int position = PositionOf(it->second);
      if (index < 0 || position < index) index = position;
    }
    if (!renamed) break;
    index = -1;
    RebuildIndex();
  }
  return index >= 0;
}

int TIconParams::Add(std::unique_ptr<TQvIconParam>& entry) {
  if (!entry) return -1;
  int index = -1;
  if (FindByExeName(entry->ExeName, index)) return index;
  entry->LastAccessTime = Today(platform_.timers);
  Insert(Count(), std::move(entry));
  return Count() - 1;
}

int TIconParams::FindOrAdd(std::string_view exeName, std::string_view className, bool addToBegin) {
  int index = -1;
  if (FindByExeName(exeName, index)) return index;

  auto entry = std::make_unique<TQvIconParam>();
  entry->ExeName = std::string(exeName);
  entry->IconState = IconStateShown;
  if (addToBegin) {
    entry->Order = 0;
  } else if (items_.empty()) {
    entry->Order = kFirstOrder;
  } else {
    // Saturates instead of wrapping to the front after a hand-made maximum.
    entry->Order = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{items_.back().entry->Order} + 1, std::numeric_limits<std::int32_t>::max()));
  }
  entry->ClassName = std::string(className);
  entry->LastAccessTime = Today(platform_.timers);
  const std::int32_t order = entry->Order;

  // Same result as appending and sorting stably, with the new entry first
  // among equal orders when it goes to the beginning; a sorted list (the
  // usual case) only needs the entry put in its place.
  if (std::is_sorted(items_.begin(), items_.end(), kByOrder)) {
    const auto place = addToBegin ? std::lower_bound(items_.begin(), items_.end(), order,
                                                     [](const Listed& listed, std::int32_t value) {
                                                       return listed.entry->Order < value;
                                                     })
                                  : std::upper_bound(items_.begin(), items_.end(), order,
                                                     [](std::int32_t value, const Listed& listed) {
                                                       return value < listed.entry->Order;
                                                     });
    const int at = static_cast<int>(place - items_.begin());
    Insert(at, std::move(entry));
    return at;
  }
  const int at = addToBegin ? 0 : Count();
  Insert(at, std::move(entry));
  const Indexed& added = *items_[static_cast<std::size_t>(at)].indexed;
  SortByOrder();
  return PositionOf(added);
}

void TIconParams::SortByOrder() {
  std::stable_sort(items_.begin(), items_.end(), kByOrder);
  PositionsChangedFrom(0);
}

void TIconParams::Renumber() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i].entry->Order = static_cast<std::int32_t>(i);
  }
}

void TIconParams::Clear() {
  index_.clear();
  items_.clear();
  positionsValidBelow_ = 0;
}

void TIconParams::Move(int from, int to) {
  CheckIndex(from);
  CheckIndex(to);
  const auto begin = items_.begin();
  if (from < to) {
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else {
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
  PositionsChangedFrom(std::min(from, to));
}

void TIconParams::LoadFromRegistry(TRegIniFile* registry, std::string_view keyPath) {
  if (registry == nullptr) return;
  if (!registry->OpenKey(keyPath, false)) return;
  {
    KeyCloser closer{*registry};
    const char separator = platform_.system.DecimalSeparator();
    for (const std::string& name : registry->GetKeyNames()) {
      if (IsBlank(name)) continue;
      // Reading stops at the first error in an entry; the entry keeps what
      // was read before it, and the next entry is read.
      try {
        const std::string exeName = registry->ReadString(name, "ExeName", "");
        if (IsBlank(exeName)) continue;
        auto offered = std::make_unique<TQvIconParam>();
        offered->ExeName = exeName;
        offered->IconState = IconStateShown;
        offered->Order = kLoadingOrder;
        TQvIconParam* entry = offered.get();
        Add(offered);
        if (offered) continue;  // a second entry for a known executable

        entry->Order = StrToInt(registry->ReadString(name, "Order", "0"));
        entry->IconState =
            static_cast<std::uint8_t>(StrToInt(registry->ReadString(name, "IconState", "0")));
        entry->ClassName = registry->ReadString(name, "ClassName", "");
        const std::string today = FloatToStr(Today(platform_.timers), separator);
        entry->LastAccessTime =
            StrToFloat(registry->ReadString(name, "LastAccessTime", today), separator);
      } catch (const std::exception&) {
      }
    }
  }
  SortByOrder();
}

void TIconParams::SaveToRegistry(TQvRegIniFile* registry, std::string_view keyPath) {
  if (registry == nullptr) return;
  Renumber();
  registry->DeleteKeyTree(keyPath, true);
  if (!registry->OpenKey(keyPath, true)) return;
  KeyCloser closer{*registry};
  const char separator = platform_.system.DecimalSeparator();
  for (std::size_t n = 0; n < items_.size(); ++n) {
    const TQvIconParam& entry = *items_[n].entry;
    const std::string section = std::to_string(n);
    registry->WriteString(section, "ExeName", entry.ExeName);
    registry->WriteString(section, "IconState", std::to_string(entry.IconState));
    registry->WriteString(section, "Order", std::to_string(entry.Order));
    registry->WriteString(section, "ClassName", entry.ClassName);
    registry->WriteString(section, "LastAccessTime", FloatToStr(entry.LastAccessTime, separator));
  }
}

}  // namespace corvelle
