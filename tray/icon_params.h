#pragma once
// TIconParams: the remembered parameters per executable (shown, hidden or
// hidden while inactive; place in the order; window class; last-use day).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace corvelle {

class TQvOwnedTrayIcon;
class TRegIniFile;
class TQvRegIniFile;

inline constexpr std::uint8_t IconStateHidden = 0;
inline constexpr std::uint8_t IconStateAutoHide = 1;
inline constexpr std::uint8_t IconStateShown = 2;

struct TQvIconParam {
  // The entry's key in its list: it is not changed while the entry is listed.
  std::string ExeName;
  std::uint8_t IconState = IconStateShown;  // above 2 acts as shown
  std::int32_t Order = 0;
  std::string ClassName;
  double LastAccessTime = 0;  // day number
};

class TIconParams {
 public:
  explicit TIconParams(Platform& platform) : platform_(platform) {}
  virtual ~TIconParams() = default;
  TIconParams(const TIconParams&) = delete;
  TIconParams& operator=(const TIconParams&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Throws std::out_of_range outside 0..Count-1.
  TQvIconParam& Items(int index);

  // The first entry, from position 0, whose ExeName is `name` without regard
  // to case by the rules of the user's locale; index -1 when there is none.
  virtual bool FindByExeName(std::string_view name, int& index);
  virtual bool FindByIcon(TQvOwnedTrayIcon* icon, int& index);

  // Takes the entry unless its executable is known already (then the offered
  // entry is handed back to the caller through `entry` staying non-null).
  // A taken entry's LastAccessTime becomes today. Does not sort. Answers the
  // index of the entry for that executable (-1 for a null entry).
  int Add(std::unique_ptr<TQvIconParam>& entry);
  // The index of the executable's entry; a new one (shown, used today) is
  // placed last in the order, or first with `addToBegin`.
  int FindOrAdd(std::string_view exeName, std::string_view className, bool addToBegin);
  int FindOrAddForIcon(TQvOwnedTrayIcon* icon, bool addToBegin);
  // Ascending Order; entries with equal Order keep their relative places.
  void SortByOrder();
  // Each entry's Order becomes its position.
  void Renumber();
  void Clear();
  // Moves the entry at `from` to `to`; the entries between shift by one.
  // Throws std::out_of_range for a position outside the list.
  void Move(int from, int to);

  // Adds the entries stored under `keyPath` (see the .cpp for the layout);
  // leaves the list as it is when the key is missing, skips what cannot be
  // read, and sorts. Leaves the registry object with no key open.
  void LoadFromRegistry(TRegIniFile* registry, std::string_view keyPath);
  // Renumbers, erases `keyPath` and writes every entry again; writes nothing
  // when the key cannot be made. Throws ERegistryException at the first
  // refused write, after the entries before it were written. Leaves the
  // registry object with no key open.
  void SaveToRegistry(TQvRegIniFile* registry, std::string_view keyPath);

 private:
  // What the index keeps of a listed entry.
  struct Indexed {
    TQvIconParam* entry = nullptr;
    // ExeName as it was indexed: a different one was renamed behind the
    // list's back.
    std::string indexedName;
    // The last query in another spelling that the locale found the same:
    // the usual caller asks again and again in one spelling.
    std::string confirmedQuery;
    // The entry's place in items_, trusted below positionsValidBelow_.
    int position = 0;
  };
  struct Listed {
    std::unique_ptr<TQvIconParam> entry;
    Indexed* indexed = nullptr;
  };

  enum class Match { kSame, kOther, kRenamed };

  void CheckIndex(int index) const;
  Match Matches(Indexed& indexed, std::string_view name);
  int PositionOf(const Indexed& indexed);
  void PositionsChangedFrom(int first);
  void Insert(int at, std::unique_ptr<TQvIconParam> entry);
  void IndexEntry(Listed& listed);
  void RebuildIndex();

  Platform& platform_;
  std::vector<Listed> items_;
  // The entries by the upper-case form of their ExeName: lookups stay fast
  // with thousands of executables, where comparing each name in the locale
  // is not. Its elements stay where they are while they are in it.
  std::unordered_multimap<std::string, Indexed> index_;
  // Moves and inserts shift the entries after them; their positions are
  // renumbered when a lookup needs one, not at every change.
  int positionsValidBelow_ = 0;
  // The query's upper-case form, kept so that its buffer is reused.
  std::string queryKey_;
};

}  // namespace corvelle
