#pragma once
// The core carries window and icon handles as 32-bit numbers. User handles
// are 32-bit significant on both bitnesses; on x86-64 the system expects the
// 32-bit value sign-extended, as LongToHandle does.

#include "platform/win32/win32_api.h"

#include <cstdint>

#include "platform/types.h"

namespace corvelle::win32 {

template <typename Handle>
Handle FromNumber(std::uint32_t value) {
  return reinterpret_cast<Handle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

template <typename Handle>
std::uint32_t ToNumber(Handle handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

inline HWND ToHwnd(WindowHandle window) { return FromNumber<HWND>(window); }
inline WindowHandle FromHwnd(HWND window) { return ToNumber(window); }
inline HICON ToHicon(IconHandle icon) { return FromNumber<HICON>(icon); }
inline IconHandle FromHicon(HICON icon) { return ToNumber(icon); }
inline HMENU ToHmenu(MenuHandle menu) { return FromNumber<HMENU>(menu); }
inline MenuHandle FromHmenu(HMENU menu) { return ToNumber(menu); }

}  // namespace corvelle::win32
