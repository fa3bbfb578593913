#pragma once
// What a window shows, read back from the screen: for tests that look for a
// known colour in a real window.

#include "platform/win32/win32_api.h"

#include <cstddef>
#include <cstdint>

namespace corvelle::e2e {

// How many pixels of `window`, as it is on the screen now, are near `rgb`
// (0xRRGGBB): copied through the window's own DC and from the screen, the
// larger count. Either may miss a window of another process under Wine.
std::size_t WindowPixelsOf(HWND window, std::uint32_t rgb);

// `colour` (a COLORREF, 0x00BBGGRR) as 0xRRGGBB.
constexpr std::uint32_t RgbOf(COLORREF colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace corvelle::e2e
