#include "hook/host_report.h"

#include <windows.h>

#include <cstdint>

namespace corvelle::hook {
namespace {

constexpr wchar_t kBlockName[] = L"it649233";
constexpr DWORD kBlockSize = 4;

// The block is opened once per process and kept: a new instance of the
// program opens the same object again and writes its own window into it.
// Whether reporting is on at all is decided before anyone looks here.
HANDLE g_block = nullptr;
void* volatile g_view = nullptr;

const volatile std::uint32_t* BlockView() {
  if (void* view = g_view) return static_cast<const volatile std::uint32_t*>(view);

  HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, kBlockName);
  if (block == nullptr) return nullptr;  // not created (yet): try again next call
  void* view = MapViewOfFile(block, FILE_MAP_READ, 0, 0, kBlockSize);
  if (view == nullptr) {
    CloseHandle(block);
    return nullptr;
  }
  // Two threads may get here at once; the first to publish wins.
  if (InterlockedCompareExchangePointer(&g_view, view, nullptr) != nullptr) {
    UnmapViewOfFile(view);
    CloseHandle(block);
  } else {
    g_block = block;
  }
  return static_cast<const volatile std::uint32_t*>(g_view);
}

}  // namespace

bool HostKeepsCall(const TrayNotifyRecord& record) {
  const volatile std::uint32_t* view = BlockView();
  if (view == nullptr) return false;
  const std::uint32_t host = *view;
  if (host == 0) return false;

  COPYDATASTRUCT copy{};
  copy.dwData = record.NotifyMessage;
  copy.cbData = TrayNotifyRecord::kSize;
  copy.lpData = const_cast<TrayNotifyRecord*>(&record);
  DWORD_PTR answer = 0;
  // SMTO_NORMAL: the caller's thread keeps answering messages sent to it
  // while it waits, as it would inside the shell's own call, so the program
  // may query the caller's window without a deadlock.
  const LRESULT sent =
      SendMessageTimeoutW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(host)), WM_COPYDATA,
                          static_cast<WPARAM>(record.hWnd), reinterpret_cast<LPARAM>(&copy),
                          SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer);
  return sent != 0 && answer == 1;
}

void ReleaseHostBlock() {
  if (g_view != nullptr) UnmapViewOfFile(g_view);
  if (g_block != nullptr) CloseHandle(g_block);
  g_view = nullptr;
  g_block = nullptr;
}

}  // namespace corvelle::hook
