// The icons the program makes for itself: from pixels that travelled with a
// report, from an executable file, or the system's own application icon.

#include "platform/win32/win32_windows.h"

#include <cstdint>
#include <vector>

#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {

IconHandle Win32Windows::CreateIconFromPixels(const IconPixels& pixels) {
  const std::size_t count = std::size_t{pixels.width} * pixels.height;
  if (count == 0 || pixels.colour.size() != count || pixels.mask.size() != count) return 0;
  const int width = static_cast<int>(pixels.width);
  const int height = static_cast<int>(pixels.height);

  // A monochrome bitmap's rows are whole 16-bit words, most significant bit
  // first; a set bit lets the background through.
  const std::size_t rowBytes = (pixels.width + 15) / 16 * 2;
  std::vector<std::uint8_t> maskBits(rowBytes * pixels.height, 0);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    for (std::uint32_t x = 0; x < pixels.width; ++x) {
      if (pixels.mask[std::size_t{y} * pixels.width + x] == 0) continue;
      maskBits[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  const UniqueBitmap mask(::CreateBitmap(width, height, 1, 1, maskBits.data()));
  const UniqueBitmap colour(::CreateBitmap(width, height, 1, 32, pixels.colour.data()));
  if (!mask || !colour) return 0;

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  // The icon takes copies of both bitmaps; ours go with their owners.
  return FromHicon(::CreateIconIndirect(&info));
}

IconHandle Win32Windows::ExtractProcessIcon(std::uint32_t processId) {
  const UniqueProcess process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return 0;
  wchar_t path[MAX_PATH * 2];
  DWORD length = MAX_PATH * 2;
  if (!::QueryFullProcessImageNameW(process.get(), 0, path, &length)) return 0;

  HICON large = nullptr;
  HICON smallOne = nullptr;
  if (::ExtractIconExW(path, 0, &large, &smallOne, 1) == 0) return 0;
  UniqueIcon largeIcon(large);
  UniqueIcon smallIcon(smallOne);
  // The notification area shows small icons: the small one where the file
  // has one.
  if (smallIcon) return FromHicon(smallIcon.release());
  return FromHicon(largeIcon.release());
}

IconHandle Win32Windows::CopyApplicationIcon() {
  // The system's icon is shared and must never be destroyed: the copy is ours.
  const HICON shared = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  if (shared == nullptr) return 0;
  return FromHicon(::CopyIcon(shared));
}

}  // namespace corvelle::win32
