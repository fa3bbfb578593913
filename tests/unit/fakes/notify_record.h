#pragma once
// A notify record as the hook library sends it, for tests and benchmarks.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/notify_records.h"
#include "platform/types.h"

namespace corvelle::fake {

inline TrayNotifyRecord MakeNotifyRecord(std::uint32_t message, WindowHandle wnd, std::int32_t id,
                                         IconHandle icon, std::u16string_view tip,
                                         std::uint32_t callbackMessage = 0x8001) {
  TrayNotifyRecord record;
  record.NotifyMessage = message;
  record.cbSize = TrayNotifyRecord::kSize;
  record.hWnd = wnd;
  record.uID = id;
  record.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP;
  record.uCallbackMessage = callbackMessage;
  record.hIcon = icon;
  tip.substr(0, 64).copy(record.szTip, 64);
  return record;
}

// The bytes of a report with an icon's pixels after the record, as the hook
// sends them when asked: every pixel `colour`, and `transparent` ones left
// of the middle column.
inline std::vector<unsigned char> MakeReportWithPixels(const TrayNotifyRecord& record,
                                                       std::uint32_t width, std::uint32_t height,
                                                       std::uint32_t colour,
                                                       bool transparentLeft = false) {
  std::vector<unsigned char> bytes(TrayNotifyRecord::kSize + IconPixelsBytes(width, height));
  std::memcpy(bytes.data(), &record, TrayNotifyRecord::kSize);
  IconPixelsHeader header;
  header.Width = width;
  header.Height = height;
  unsigned char* at = bytes.data() + TrayNotifyRecord::kSize;
  std::memcpy(at, &header, sizeof header);
  at += sizeof header;
  const std::size_t count = std::size_t{width} * height;
  for (std::size_t i = 0; i < count; ++i) std::memcpy(at + i * 4, &colour, 4);
  at += count * 4;
  for (std::size_t i = 0; i < count; ++i) at[i] = transparentLeft && i % width < width / 2;
  return bytes;
}

}  // namespace corvelle::fake
