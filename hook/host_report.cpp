#include "hook/host_report.h"

#include <cstdint>

#include "hook/held_icons.h"
#include "hook/icon_pixels.h"
#include "platform/process_contracts.h"
#include "platform/win32/handles.h"

namespace corvelle::hook {
namespace {

// The block is opened once per process and kept, handle and view, to the
// process's end: a new instance of the program opens the same object again
// and writes its own window into it. Whether reporting is on at all is
// decided before anyone looks here.
HANDLE g_block = nullptr;
void* volatile g_view = nullptr;
// Whether the view reaches the program's requests: a block made by a
// program that knows only the window is too short for them.
volatile LONG g_viewHasRequests = 0;

// Whoever creates the block first can write into it, so the window it names
// is not trusted as such: reports go only to a window of a program started
// from this library's own folder. The verdict is kept per window handle value
// (one of each kind), so that the check costs a program one look per window.
volatile LONG g_trustedHost = 0;
volatile LONG g_refusedHost = 0;

// After a report timed out, or while there is no block, the calls of the
// next while pass without asking: a hung program costs each caller one
// bounded wait per period instead of one per call, and a missing block is
// not looked up on every call. Per process; a race between two threads only
// moves the end of the period a little.
volatile LONG g_passing = 0;
volatile LONG g_passUntil = 0;
volatile LONG g_blockMissing = 0;
volatile LONG g_lookAgainAt = 0;

bool Before(volatile LONG& flag, volatile LONG& until) {
  if (flag == 0) return false;
  if (static_cast<LONG>(GetTickCount() - static_cast<DWORD>(until)) < 0) return true;
  flag = 0;
  return false;
}

void StartPeriod(volatile LONG& flag, volatile LONG& until) {
  InterlockedExchange(&until, static_cast<LONG>(GetTickCount() + HookPassPeriodMs));
  InterlockedExchange(&flag, 1);
}

// The program's last answers about this process's icons, for the calls it
// cannot be asked about. Threads of the process report at once; the lock is
// held only over the table, never over a report.
constinit HeldIcons g_held;
SRWLOCK g_heldLock = SRWLOCK_INIT;

void RememberAnswer(std::uint32_t host, const TrayNotifyRecord& record, bool kept) {
  AcquireSRWLockExclusive(&g_heldLock);
  g_held.Answered(host, record.NotifyMessage, record.hWnd, static_cast<std::uint32_t>(record.uID),
                  kept);
  ReleaseSRWLockExclusive(&g_heldLock);
}

// This library's module, found from one of its own addresses.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Cuts `path` (of `length` characters) to its folder, without the last
// backslash, and brings it to its long form; the new length, 0 on failure.
DWORD FolderOf(wchar_t* path, DWORD length, DWORD capacity) {
  while (length > 0 && path[length - 1] != L'\\') --length;
  if (length == 0) return 0;
  path[--length] = L'\0';
  wchar_t longForm[MAX_PATH * 2];
  const DWORD longLength = GetLongPathNameW(path, longForm, MAX_PATH * 2);
  if (longLength == 0 || longLength >= MAX_PATH * 2 || longLength >= capacity) return length;
  CopyMemory(path, longForm, (longLength + 1) * sizeof(wchar_t));
  return longLength;
}

bool LivesInOurFolder(DWORD processId) {
  wchar_t exe[MAX_PATH * 2];
  DWORD exeLength = MAX_PATH * 2;
  const win32::UniqueProcess process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process || !QueryFullProcessImageNameW(process.get(), 0, exe, &exeLength)) return false;

  wchar_t library[MAX_PATH * 2];
  const DWORD libraryLength = GetModuleFileNameW(ThisModule(), library, MAX_PATH * 2);
  if (libraryLength == 0 || libraryLength >= MAX_PATH * 2) return false;

  const DWORD exeFolder = FolderOf(exe, exeLength, MAX_PATH * 2);
  const DWORD libraryFolder = FolderOf(library, libraryLength, MAX_PATH * 2);
  if (exeFolder == 0 || libraryFolder == 0) return false;
  return CompareStringOrdinal(exe, static_cast<int>(exeFolder), library,
                              static_cast<int>(libraryFolder), TRUE) == CSTR_EQUAL;
}

bool IsOurProgram(HWND host) {
  const auto value = static_cast<LONG>(reinterpret_cast<std::uintptr_t>(host));
  if (value == g_trustedHost) return true;
  if (value == g_refusedHost) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(host, &processId);
  if (processId == 0) return false;  // no such window: nothing to remember
  const bool ours = LivesInOurFolder(processId);
  InterlockedExchange(ours ? &g_trustedHost : &g_refusedHost, value);
  return ours;
}

const volatile std::uint32_t* BlockView() {
  if (void* view = g_view) return static_cast<const volatile std::uint32_t*>(view);

  if (Before(g_blockMissing, g_lookAgainAt)) return nullptr;
  win32::UniqueMapping block(OpenFileMappingA(FILE_MAP_READ, FALSE, HookBlockName));
  if (!block) {  // not created (yet): look again after a while
    StartPeriod(g_blockMissing, g_lookAgainAt);
    return nullptr;
  }
  bool hasRequests = true;
  win32::UniqueView view(MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, HookBlockSize));
  if (!view) {
    hasRequests = false;
    view.reset(MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, HookBlockWindowSize));
  }
  if (!view) return nullptr;
  // Two threads may get here at once; the first to publish wins, and the
  // other's handles go with its owners.
  if (InterlockedCompareExchangePointer(&g_view, view.get(), nullptr) == nullptr) {
    if (hasRequests) InterlockedExchange(&g_viewHasRequests, 1);
    (void)view.release();
    g_block = block.release();
  }
  return static_cast<const volatile std::uint32_t*>(g_view);
}

// The answer for a call the program at `host` cannot be asked about now:
// what it last answered for a held-back icon of this process, else pass.
bool KeptUnasked(std::uint32_t host, const TrayNotifyRecord& record) {
  AcquireSRWLockExclusive(&g_heldLock);
  const bool kept = g_held.KeepsUnasked(host, record.NotifyMessage, record.hWnd,
                                        static_cast<std::uint32_t>(record.uID));
  ReleaseSRWLockExclusive(&g_heldLock);
  return kept;
}

// The window the block names now, 0 when there is none (yet).
std::uint32_t NamedHost() {
  const volatile std::uint32_t* view = BlockView();
  return view == nullptr ? 0 : *view;
}

// Whether the program asked for the pictures of the icons (it cannot copy
// them), read afresh for every report: the view is mapped already.
bool PixelsAsked() {
  const volatile std::uint32_t* view = BlockView();
  if (view == nullptr || g_viewHasRequests == 0) return false;
  return (view[HookBlockRequestsOffset / 4] & HookRequestIconPixels) != 0;
}

// An add or a modify that names an icon.
bool CarriesIcon(const TrayNotifyRecord& record) {
  constexpr std::uint32_t kAdd = 0;
  constexpr std::uint32_t kModify = 1;
  constexpr std::uint32_t kIconFlag = 2;
  if (record.NotifyMessage != kAdd && record.NotifyMessage != kModify) return false;
  return (record.uFlags & kIconFlag) != 0 && record.hIcon != 0;
}

// The report as it travels: the record, then the icon's pixels where the
// program asked for them and the icon has any to give. Of the process heap,
// and only then: a report without pixels costs nothing more than before.
class Report {
 public:
  explicit Report(const TrayNotifyRecord& record) : record_(record) {
    if (!CarriesIcon(record) || !PixelsAsked()) return;
    const std::size_t capacity = TrayNotifyRecord::kSize + IconPixelsMaxBytes;
    buffer_ = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, capacity));
    if (buffer_ == nullptr) return;
    const HICON icon = reinterpret_cast<HICON>(
        static_cast<std::intptr_t>(static_cast<std::int32_t>(record.hIcon)));
    const std::size_t pixels = WriteIconPixels(icon, buffer_ + TrayNotifyRecord::kSize,
                                               capacity - TrayNotifyRecord::kSize);
    if (pixels == 0) return;
    CopyMemory(buffer_, &record, TrayNotifyRecord::kSize);
    size_ = TrayNotifyRecord::kSize + pixels;
  }
  ~Report() {
    if (buffer_ != nullptr) HeapFree(GetProcessHeap(), 0, buffer_);
  }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  const void* Data() const {
    return size_ != 0 ? static_cast<const void*>(buffer_) : static_cast<const void*>(&record_);
  }
  DWORD Size() const { return static_cast<DWORD>(size_ != 0 ? size_ : TrayNotifyRecord::kSize); }

 private:
  const TrayNotifyRecord& record_;
  unsigned char* buffer_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

bool HostKeepsCall(const TrayNotifyRecord& record) {
  // Only while the block still names the program that answered: a new
  // instance has its own say, and the first of its answers replaces the
  // memory.
  if (Before(g_passing, g_passUntil)) return KeptUnasked(NamedHost(), record);
  const std::uint32_t value = NamedHost();
  if (value == 0) return false;
  const HWND host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
  if (!IsOurProgram(host)) return false;

  const Report report(record);
  COPYDATASTRUCT copy{};
  copy.dwData = record.NotifyMessage;
  copy.cbData = report.Size();
  copy.lpData = const_cast<void*>(report.Data());
  DWORD_PTR answer = 0;
  const DWORD started = GetTickCount();
  // SMTO_NORMAL: the caller's thread keeps answering messages sent to it
  // while it waits, as it would inside the shell's own call, so the program
  // may query the caller's window without a deadlock.
  const LRESULT sent = SendMessageTimeoutW(
      host, WM_COPYDATA, static_cast<WPARAM>(record.hWnd), reinterpret_cast<LPARAM>(&copy),
      SMTO_NORMAL | SMTO_ABORTIFHUNG, HookAnswerTimeoutMs, &answer);
  if (sent != 0) {
    RememberAnswer(value, record, answer == 1);
    return answer == 1;
  }
  // A hung program ends the wait at once and sets the same error; a window
  // that has gone sets another and costs no wait, and a program that is
  // gone holds nothing back.
  const bool timedOut =
      GetLastError() == ERROR_TIMEOUT || GetTickCount() - started >= HookAnswerTimeoutMs;
  if (!timedOut) return false;
  StartPeriod(g_passing, g_passUntil);
  return KeptUnasked(value, record);
}

}  // namespace corvelle::hook
