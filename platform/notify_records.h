#pragma once
// The two fixed wire records, shared by the program and the hook library.
// Both are plain little-endian byte layouts of 32-bit fields; the static
// checks below keep them byte-exact on every compiler and bitness.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

}  // namespace corvelle
