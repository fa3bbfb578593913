// Where a window's notifications and keys go: to the peer of the window that
// sent them, and keys to the form's shortcuts first.

#include "platform/win32/win32_api.h"

#include <cstdint>

#include "framework/win32/peer_base.h"

namespace corvelle::win32 {

// Our controls send WM_NOTIFY from this thread; one that another thread or
// program sends, or anyone posts, may point anywhere, so the record is read
// only where this process can read it.
const NMHDR* NotifyRecord(LPARAM lParam) {
  if (lParam == 0 || ::InSendMessage()) return nullptr;
  const auto* record = reinterpret_cast<const NMHDR*>(lParam);
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(record, &region, sizeof region) == 0) return nullptr;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  const auto end = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  if (region.State != MEM_COMMIT || (region.Protect & kReadable) == 0 ||
      (region.Protect & PAGE_GUARD) != 0 ||
      reinterpret_cast<std::uintptr_t>(record) + sizeof(NMHDR) > end) {
    return nullptr;
  }
  return record;
}

bool RouteNotification(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND from = nullptr;
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: from = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY: {
      const NMHDR* record = NotifyRecord(lParam);
      if (record == nullptr) return true;  // taken, and dropped
      from = record->hwndFrom;
      break;
    }
    default: return false;
  }
  PeerBase* peer = PeerBase::Of(from);
  if (peer == nullptr) return false;
  peer->Control().Guarded([&] { peer->OnNotify(message, wParam, lParam); });
  return true;
}

bool DispatchKeyDown(TControl& control, WPARAM wParam) {
  TForm* form = FormOf(control);
  if (form == nullptr) return false;
  auto key = static_cast<std::uint16_t>(wParam);
  form->Guarded([&] { form->DispatchKeyDown(control, key, CurrentShiftState()); });
  return key == 0;
}

}  // namespace corvelle::win32
