/*
 * Counts the pixels of a window near a colour by copying its on-screen rectangle into a 32-bit DIB
 * twice, once through the window's own DC and once from the screen, and keeping the larger count.
 */
#include "tests/e2e/harness/screen_pixels.h"

#include <algorithm>

#include "platform/win32/handles.h"
#include "tests/e2e/harness/tray_spy.h"

namespace corvelle::e2e {

std::size_t WindowPixelsOf(HWND window, std::uint32_t rgb) {
  RECT rect{};
  if (!::GetWindowRect(window, &rect)) return 0;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so its rows follow the screen from the top.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const win32::UniqueBitmap capture(
      ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const win32::UniqueMemoryDc memory(::CreateCompatibleDC(nullptr));
  if (!capture || !memory || bits == nullptr) return 0;
  const win32::SelectedObject selected(memory.get(), capture.get());
  const auto count = [&] {
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    return static_cast<std::size_t>(std::count_if(pixels, pixels + width * height, [&](auto pixel) {
      // A 32-bit pixel lies in memory as B, G, R and one more byte, so its low 24 bits read as
      // 0xRRGGBB.
      return NearColour(pixel & 0xFFFFFF, rgb);
    }));
  };
  std::size_t best = 0;
  if (HDC own = ::GetWindowDC(window)) {
    ::BitBlt(memory.get(), 0, 0, width, height, own, 0, 0, SRCCOPY);
    ::ReleaseDC(window, own);
    best = count();
  }
  const win32::WindowDc screen(nullptr);
  ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY);
  return std::max(best, count());
}

}  // namespace corvelle::e2e
