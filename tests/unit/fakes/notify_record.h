#pragma once
// A notify record as the hook library sends it, for tests and benchmarks.

#include <cstdint>
#include <string_view>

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

}  // namespace corvelle::fake
