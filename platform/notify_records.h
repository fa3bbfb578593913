#pragma once
// The two fixed wire records, shared by the program and the hook library.
// Both are plain little-endian byte layouts of 32-bit fields; the static
// checks below keep them byte-exact on every compiler and bitness.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvelle {

// The shell's first, 88-byte ANSI notify-icon record.
struct NotifyIconData {
  std::uint32_t cbSize = kSize;
  std::uint32_t hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  char szTip[64] = {};

  static constexpr std::uint32_t kSize = 88;

  // Stores `tip` cut to its first 63 bytes, NUL-terminated.
  void SetTip(std::string_view tip) {
    std::memset(szTip, 0, sizeof szTip);
    std::memcpy(szTip, tip.data(), tip.size() < 63 ? tip.size() : 63);
  }
  std::string Tip() const { return std::string(szTip, strnlen(szTip, sizeof szTip)); }
};

static_assert(sizeof(NotifyIconData) == 88);
static_assert(offsetof(NotifyIconData, hWnd) == 4);
static_assert(offsetof(NotifyIconData, uID) == 8);
static_assert(offsetof(NotifyIconData, uFlags) == 12);
static_assert(offsetof(NotifyIconData, uCallbackMessage) == 16);
static_assert(offsetof(NotifyIconData, hIcon) == 20);
static_assert(offsetof(NotifyIconData, szTip) == 24);

// The 160-byte record that the hook library sends with WM_COPYDATA for every
// intercepted notify-icon call. The tip is 64 UTF-16 units on the NT family;
// on the older family its first 64 bytes hold ANSI text. Header is 0, except
// in the report of a declared version (NotifyMessage 4, NIM_SETVERSION),
// where it holds the caller's uVersion (0 when its record is too short to
// hold one); the other fields are read as for any call.
struct TrayNotifyRecord {
  std::uint32_t Header = 0;
  std::uint32_t NotifyMessage = 0;
  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0;
  std::int32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  char16_t szTip[64] = {};

  static constexpr std::uint32_t kSize = 160;

  // Reads a block of any length: missing bytes read as zero, bytes past 160
  // are ignored.
  static TrayNotifyRecord FromBytes(const void* data, std::size_t size) {
    TrayNotifyRecord record;
    std::memcpy(&record, data, size < kSize ? size : kSize);
    return record;
  }
};

static_assert(sizeof(TrayNotifyRecord) == 160);
static_assert(offsetof(TrayNotifyRecord, NotifyMessage) == 4);
static_assert(offsetof(TrayNotifyRecord, cbSize) == 8);
static_assert(offsetof(TrayNotifyRecord, hWnd) == 12);
static_assert(offsetof(TrayNotifyRecord, uID) == 16);
static_assert(offsetof(TrayNotifyRecord, uFlags) == 20);
static_assert(offsetof(TrayNotifyRecord, uCallbackMessage) == 24);
static_assert(offsetof(TrayNotifyRecord, hIcon) == 28);
static_assert(offsetof(TrayNotifyRecord, szTip) == 32);

// What the hook appends to a report of an add or a modify carrying an icon,
// when the program has asked for it (HookRequestIconPixels): the icon's
// pixels at its own size, for a program that cannot copy the owner's icon.
// After the header come Width x Height colour pixels (32-bit B, G, R, A,
// rows top-down), then as many mask bytes (non-zero: transparent). An icon
// larger than IconPixelsMaxSide either way is not sent: the whole stays
// a few tens of KiB, far below what a WM_COPYDATA may carry.
struct IconPixelsHeader {
  std::uint32_t Tag = kTag;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;

  static constexpr std::uint32_t kTag = 0x31584950;  // "PIX1"
  static constexpr std::uint32_t kSize = 12;
};

static_assert(sizeof(IconPixelsHeader) == 12);
static_assert(offsetof(IconPixelsHeader, Width) == 4);
static_assert(offsetof(IconPixelsHeader, Height) == 8);

inline constexpr std::uint32_t IconPixelsMaxSide = 64;

// The bytes of the pixels of an icon of the given size, header included.
constexpr std::size_t IconPixelsBytes(std::uint32_t width, std::uint32_t height) {
  return IconPixelsHeader::kSize + std::size_t{width} * height * 5;
}

inline constexpr std::size_t IconPixelsMaxBytes =
    IconPixelsBytes(IconPixelsMaxSide, IconPixelsMaxSide);

// An icon's picture as it travelled: colour and mask, one entry per pixel.
struct IconPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> colour;  // 0xAARRGGBB
  std::vector<std::uint8_t> mask;     // non-zero: transparent
};

// The pixels that follow the 160-byte record in a report block of `size`
// bytes; nothing when there are none, or when they are malformed: a wrong
// tag, a side of 0 or above IconPixelsMaxSide, or a length other than the
// size calls for.
inline std::optional<IconPixels> ReadIconPixels(const void* data, std::size_t size) {
  if (data == nullptr || size <= TrayNotifyRecord::kSize) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data) + TrayNotifyRecord::kSize;
  const std::size_t length = size - TrayNotifyRecord::kSize;
  if (length < IconPixelsHeader::kSize) return std::nullopt;
  IconPixelsHeader header;
  std::memcpy(&header, bytes, sizeof header);
  if (header.Tag != IconPixelsHeader::kTag) return std::nullopt;
  if (header.Width == 0 || header.Height == 0) return std::nullopt;
  if (header.Width > IconPixelsMaxSide || header.Height > IconPixelsMaxSide) return std::nullopt;
  if (length != IconPixelsBytes(header.Width, header.Height)) return std::nullopt;

  IconPixels pixels;
  pixels.width = header.Width;
  pixels.height = header.Height;
  const std::size_t count = std::size_t{header.Width} * header.Height;
  pixels.colour.resize(count);
  std::memcpy(pixels.colour.data(), bytes + IconPixelsHeader::kSize, count * 4);
  const auto* mask = bytes + IconPixelsHeader::kSize + count * 4;
  pixels.mask.assign(mask, mask + count);
  return pixels;
}

}  // namespace corvelle
