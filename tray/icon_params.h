#pragma once
// TIconParams: the remembered parameters per executable (shown, hidden or
// hidden while inactive; place in the order; window class; last-use day).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace corvelle {

class TQvOwnedTrayIcon;
class TQvRegIniFile;

inline constexpr std::uint8_t IconStateHidden = 0;
inline constexpr std::uint8_t IconStateAutoHide = 1;
inline constexpr std::uint8_t IconStateShown = 2;

struct TQvIconParam {
  std::string ExeName;
  std::uint8_t IconState = IconStateShown;
  std::int32_t Order = 0;
  std::string ClassName;
  double LastAccessTime = 0;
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

  virtual bool FindByExeName(std::string_view name, int& index);
  virtual bool FindByIcon(TQvOwnedTrayIcon* icon, int& index);

  // Takes the entry unless its executable is known already (then the offered
  // entry is handed back to the caller through `entry` staying non-null).
  int Add(std::unique_ptr<TQvIconParam>& entry);
  int FindOrAdd(std::string_view exeName, std::string_view className, bool addToBegin);
  int FindOrAddForIcon(TQvOwnedTrayIcon* icon, bool addToBegin);
  void SortByOrder();
  void Renumber();
  void Clear() { items_.clear(); }
  // Moves the entry at `from` to `to`; the entries between shift by one.
  void Move(int from, int to);

  void LoadFromRegistry(TQvRegIniFile* registry, std::string_view keyPath);
  void SaveToRegistry(TQvRegIniFile* registry, std::string_view keyPath);

 private:
  Platform& platform_;
  std::vector<std::unique_ptr<TQvIconParam>> items_;
};

}  // namespace corvelle
