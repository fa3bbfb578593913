#pragma once
// Small value sets over enumerations (the framework's set types) and the
// key and shift vocabulary shared by controls, actions and hot keys.

#include <cstdint>
#include <initializer_list>

#include "platform/types.h"

namespace corvelle {

// A set of the elements of `Enum`, whose values must be 0..31.
template <typename Enum>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<Enum> elements) {
    for (Enum e : elements) bits_ |= Bit(e);
  }
  static constexpr TSet FromBits(std::uint32_t bits) {
    TSet set;
    set.bits_ = bits;
    return set;
  }

  constexpr bool Contains(Enum e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint32_t Bits() const { return bits_; }
  constexpr TSet& Include(Enum e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(Enum e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  constexpr TSet operator|(TSet other) const { return FromBits(bits_ | other.bits_); }
  constexpr TSet operator&(TSet other) const { return FromBits(bits_ & other.bits_); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr std::uint32_t Bit(Enum e) { return 1u << static_cast<unsigned>(e); }
  std::uint32_t bits_ = 0;
};

// The 16-bit shortcut word: key code in bits 0-12, Shift 0x2000, Ctrl 0x4000,
// Alt 0x8000.
using TShortCut = std::uint16_t;

namespace scut {
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut kKeyMask = 0x1FFF;
}  // namespace scut

// The mouse buttons as the user interface names them.
enum class TMouseButton : std::uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

enum class TShiftStateElement : std::uint8_t {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble
};
using TShiftState = TSet<TShiftStateElement>;

// The shortcut word of a key pressed with the Shift, Ctrl and Alt of `shift`.
constexpr TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  TShortCut result = static_cast<TShortCut>(key & scut::kKeyMask);
  if (shift.Contains(TShiftStateElement::ssShift)) result |= scut::scShift;
  if (shift.Contains(TShiftStateElement::ssCtrl)) result |= scut::scCtrl;
  if (shift.Contains(TShiftStateElement::ssAlt)) result |= scut::scAlt;
  return result;
}

}  // namespace corvelle
