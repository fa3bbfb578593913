#include "hook/icon_pixels.h"

#include <cstdint>
#include <cstring>

#include "platform/notify_records.h"
#include "platform/win32/handles.h"

namespace corvelle::hook {
namespace {

// A buffer of the process heap: nothing of the host's runtime is touched.
class HeapBuffer {
 public:
  explicit HeapBuffer(std::size_t size)
      : data_(static_cast<std::uint32_t*>(HeapAlloc(GetProcessHeap(), 0, size))) {}
  ~HeapBuffer() {
    if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, data_);
  }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;
  std::uint32_t* get() const { return data_; }

 private:
  std::uint32_t* data_;
};

// `rows` rows of `bitmap` as 32-bit pixels, top-down.
bool ReadRows(HDC dc, HBITMAP bitmap, int width, int rows, std::uint32_t* out) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(rows), out, &info, DIB_RGB_COLORS) == rows;
}

}  // namespace

std::size_t WriteIconPixels(HICON icon, unsigned char* out, std::size_t capacity) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  const win32::UniqueBitmap colour(info.hbmColor);
  const win32::UniqueBitmap mask(info.hbmMask);
  BITMAP shape{};
  if (!mask || GetObjectW(mask.get(), sizeof shape, &shape) == 0) return 0;
  // A monochrome icon has no colour bitmap: its mask is twice as tall, the
  // AND half above the XOR half.
  const int width = shape.bmWidth;
  const int height = colour ? shape.bmHeight : shape.bmHeight / 2;
  if (width <= 0 || height <= 0) return 0;
  if (width > static_cast<int>(IconPixelsMaxSide) || height > static_cast<int>(IconPixelsMaxSide)) {
    return 0;
  }
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::size_t bytes = IconPixelsBytes(w, h);
  if (out == nullptr || capacity < bytes) return 0;

  const std::size_t count = std::size_t{w} * h;
  const int maskRows = colour ? height : height * 2;
  const HeapBuffer maskPixels(count * 4 * (colour ? 1 : 2));
  const win32::WindowDc screen(nullptr);
  if (!maskPixels.get() || !screen) return 0;
  if (!ReadRows(screen.get(), mask.get(), width, maskRows, maskPixels.get())) return 0;

  IconPixelsHeader header;
  header.Width = w;
  header.Height = h;
  std::memcpy(out, &header, sizeof header);
  unsigned char* colourOut = out + IconPixelsHeader::kSize;
  unsigned char* maskOut = colourOut + count * 4;
  if (colour) {
    const HeapBuffer colourPixels(count * 4);
    if (!colourPixels.get()) return 0;
    if (!ReadRows(screen.get(), colour.get(), width, height, colourPixels.get())) return 0;
    std::memcpy(colourOut, colourPixels.get(), count * 4);
  } else {
    // Black or white, opaque where the AND half lets nothing through; a
    // pixel that inverts the screen cannot travel and shows the background.
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t pixel = (maskPixels.get()[count + i] & 0xFFFFFF) | 0xFF000000u;
      std::memcpy(colourOut + i * 4, &pixel, 4);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    maskOut[i] = (maskPixels.get()[i] & 0xFFFFFF) != 0 ? 1 : 0;
  }
  return bytes;
}

}  // namespace corvelle::hook
