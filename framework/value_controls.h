#pragma once
// Controls that hold a number: spin edit, track bar and the hot-key edit.

#include <cstdint>

#include "framework/control.h"
#include "framework/sets.h"

namespace corvelle {

// A number edit with up/down arrows, clamped to MinValue..MaxValue (no clamp
// while both are equal).
class TSpinEdit : public TControl {
 public:
  std::string_view ClassName() const override { return "TSpinEdit"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  int Increment() const { return increment_; }
  void SetRange(int minValue, int maxValue, int increment = 1);
  int Value() const { return value_; }
  // Clamps; a different value runs OnChange, as the user's edit would.
  void SetValue(int value);
  TNotifyHandler OnChange;

 private:
  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
  int value_ = 0;
};

class TTrackBar : public TControl {
 public:
  std::string_view ClassName() const override { return "TTrackBar"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Frequency() const { return frequency_; }
  // Re-clamps the position, which runs OnChange when it moves.
  void SetRange(int min, int max, int frequency = 1);
  int Position() const { return position_; }
  // Clamps; a different position runs OnChange, as the user's drag would.
  void SetPosition(int position);
  TNotifyHandler OnChange;

 private:
  int min_ = 0;
  int max_ = 10;
  int frequency_ = 1;
  int position_ = 0;
};

// Modifier keys of a hot-key edit; bits 0-3 are the system's HOTKEYF_ flags.
enum class THKModifier : std::uint8_t { hkShift, hkCtrl, hkAlt, hkExt };
using THKModifiers = TSet<THKModifier>;

// Combinations a hot-key edit refuses; bits 0-7 are the system's HKCOMB_ flags.
enum class THKInvalidKey : std::uint8_t {
  hcNone,
  hcShift,
  hcCtrl,
  hcAlt,
  hcShiftCtrl,
  hcShiftAlt,
  hcCtrlAlt,
  hcShiftCtrlAlt
};
using THKInvalidKeys = TSet<THKInvalidKey>;

// The shortcut word of the system's hot-key word (virtual key in the low
// byte, HOTKEYF_ flags in the high byte); the extended-key flag has no place
// in it and is dropped.
TShortCut ShortCutFromHotKeyWord(std::uint16_t hotKeyWord);
std::uint16_t HotKeyWordFromShortCut(TShortCut shortCut);

// The edit in which the user types a key combination.
class THotKey : public TControl {
 public:
  std::string_view ClassName() const override { return "THotKey"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  TShortCut HotKey() const { return hotKey_; }
  // A different combination runs OnChange, as the user's typing would.
  void SetHotKey(TShortCut hotKey);
  TNotifyHandler OnChange;

  // Combinations the edit refuses, and the modifiers it puts in their place.
  THKInvalidKeys InvalidKeys() const { return invalidKeys_; }
  THKModifiers Modifiers() const { return modifiers_; }
  void SetRules(THKInvalidKeys invalidKeys, THKModifiers modifiers);

 private:
  TShortCut hotKey_ = 0;
  THKInvalidKeys invalidKeys_{THKInvalidKey::hcNone, THKInvalidKey::hcShift};
  THKModifiers modifiers_{THKModifier::hkAlt};
};

}  // namespace corvelle
