/*
 * Keeps the numeric state of the spin edit, the track bar and the hot-key edit, and converts
 * between the framework's shortcut word and the system's hot-key word. Setters clamp or compare,
 * mirror a change to the peer and then run OnChange.
 */
#include "framework/value_controls.h"

#include <algorithm>

namespace corvelle {

const TPropertyTable& TSpinEdit::Table() {
  static const TPropertyTable table(&TControl::Table(), {{"MinValue", TPropertyKind::Integer},
                                                         {"MaxValue", TPropertyKind::Integer},
                                                         {"Increment", TPropertyKind::Integer},
                                                         {"Value", TPropertyKind::Integer}});
  return table;
}

// Only stores and mirrors the limits; Value is left as it is until the next SetValue.
void TSpinEdit::SetRange(int minValue, int maxValue, int increment) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  increment_ = increment;
  Mirror(TChange::Range);
}

void TSpinEdit::SetValue(int value) {
  // With range 0..100, SetValue(150) stores 100; with both limits equal, as by default at 0, any
  // value is kept unchanged.
  if (minValue_ != maxValue_) value = std::clamp(value, std::min(minValue_, maxValue_), maxValue_);
  if (value == value_) return;
  value_ = value;
  Mirror(TChange::Value);
  if (OnChange) OnChange(*this);
}

const TPropertyTable& TTrackBar::Table() {
  static const TPropertyTable table(&TControl::Table(), {{"Min", TPropertyKind::Integer},
                                                         {"Max", TPropertyKind::Integer},
                                                         {"Frequency", TPropertyKind::Integer},
                                                         {"Position", TPropertyKind::Integer}});
  return table;
}

void TTrackBar::SetRange(int min, int max, int frequency) {
  min_ = min;
  // A maximum below the minimum collapses the range: SetRange(5, 2) gives 5..5.
  max_ = std::max(min, max);
  frequency_ = frequency;
  Mirror(TChange::Range);
  // Re-clamps the stored position: at 8, SetRange(0, 5) moves it to 5 and runs OnChange.
  SetPosition(position_);
}

void TTrackBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Mirror(TChange::Position);
  if (OnChange) OnChange(*this);
}

namespace {
constexpr std::uint16_t kHotKeyFShift = 0x01;
constexpr std::uint16_t kHotKeyFControl = 0x02;
constexpr std::uint16_t kHotKeyFAlt = 0x04;
}  // namespace

TShortCut ShortCutFromHotKeyWord(std::uint16_t hotKeyWord) {
  // For example 0x0341 has flags 0x03 (Shift, Control) and key 0x41, giving 0x41 | 0x2000 | 0x4000
  // = 0x6041.
  const std::uint16_t flags = hotKeyWord >> 8;
  TShortCut result = hotKeyWord & 0xFF;
  if (flags & kHotKeyFShift) result |= scut::scShift;
  if (flags & kHotKeyFControl) result |= scut::scCtrl;
  if (flags & kHotKeyFAlt) result |= scut::scAlt;
  return result;
}

std::uint16_t HotKeyWordFromShortCut(TShortCut shortCut) {
  std::uint16_t flags = 0;
  if (shortCut & scut::scShift) flags |= kHotKeyFShift;
  if (shortCut & scut::scCtrl) flags |= kHotKeyFControl;
  if (shortCut & scut::scAlt) flags |= kHotKeyFAlt;
  // Only the low byte of the key survives; 0x6041 gives flags 0x03 and returns 0x0341.
  return static_cast<std::uint16_t>((shortCut & 0xFF) | (flags << 8));
}

const TPropertyTable& THotKey::Table() {
  static const TPropertyTable table(&TControl::Table(), {{"HotKey", TPropertyKind::Integer},
                                                         {"InvalidKeys", TPropertyKind::Set},
                                                         {"Modifiers", TPropertyKind::Set}});
  return table;
}

void THotKey::SetHotKey(TShortCut hotKey) {
  if (hotKey == hotKey_) return;
  hotKey_ = hotKey;
  Mirror(TChange::HotKey);
  if (OnChange) OnChange(*this);
}

// Both rules are stored and mirrored together; the current hot key is not changed here.
void THotKey::SetRules(THKInvalidKeys invalidKeys, THKModifiers modifiers) {
  invalidKeys_ = invalidKeys;
  modifiers_ = modifiers;
  Mirror(TChange::Rules);
}

}  // namespace corvelle
