/*
 * Answers system, process, locale and text-measuring queries through kernel32, user32 and gdi32
 * ANSI calls. The ToolHelp functions used to list processes are looked up by name once and cached
 * in a function-local static. No other state is shared. Case mapping follows the active ANSI code
 * page, while comparison and the decimal separator follow the user's default locale. MeasureText
 * selects the font from MessageFont(dpi) into a screen DC and measures the text there.
 */
#include "platform/win32/win32_system.h"

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/strings.h"

namespace corvelle::win32 {
namespace {

#ifndef _WIN64
// Pins the 32-bit layouts of the structures whose size fields are handed to the system.
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(PROCESSENTRY32) == 296);
#endif

// Older systems of the NT family lack the ToolHelp functions, so they are
// looked up by name the first time the process list is asked for.
struct ToolHelp {
  // Each pointer stays null if its name was not found, and Available then reports false.
  decltype(&::CreateToolhelp32Snapshot) createSnapshot = nullptr;
  decltype(&::Process32First) first = nullptr;
  decltype(&::Process32Next) next = nullptr;

  bool Available() const { return createSnapshot && first && next; }
};

// Casts through void* from the FARPROC that GetProcAddress returns; a missing export gives null.
template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const ToolHelp& GetToolHelp() {
  static ToolHelp toolHelp;
  static std::once_flag once;
  // call_once runs the lookup a single time, even when several threads call at once. If kernel32
  // cannot be found, all three pointers stay null for the rest of the run.
  std::call_once(once, [] {
    // Borrowed: GetModuleHandle takes no reference, so there is none to free.
    HMODULE kernel32 = ::GetModuleHandleA("kernel32.dll");
    if (kernel32 == nullptr) return;
    toolHelp.createSnapshot =
        Resolve<decltype(toolHelp.createSnapshot)>(kernel32, "CreateToolhelp32Snapshot");
    // The ANSI entry points carry the plain names.
    toolHelp.first = Resolve<decltype(toolHelp.first)>(kernel32, "Process32First");
    toolHelp.next = Resolve<decltype(toolHelp.next)>(kernel32, "Process32Next");
  });
  return toolHelp;
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

// Gives the dwPlatformId of OSVERSIONINFOA, or nullopt if GetVersionExA fails. The size field must
// be filled in before the call.
std::optional<std::uint32_t> Win32System::GetVersionPlatformId() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExA(&info)) return std::nullopt;
#pragma GCC diagnostic pop
  return info.dwPlatformId;
}

std::optional<std::vector<ProcessEntry>> Win32System::GetProcessList() {
  const ToolHelp& toolHelp = GetToolHelp();
  // nullopt means the list could not be taken at all, which differs from an empty vector.
  if (!toolHelp.Available()) return std::nullopt;
  UniqueSnapshot snapshot(toolHelp.createSnapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return std::nullopt;
  std::vector<ProcessEntry> processes;
  PROCESSENTRY32 entry{};
  // Process32First fails unless dwSize is set first.
  entry.dwSize = sizeof entry;
  // The loop stops at the first false from either call, whether the list ended or a step failed. A
  // failed step therefore gives a shorter list, not nullopt.
  for (BOOL more = toolHelp.first(snapshot.get(), &entry); more;
       more = toolHelp.next(snapshot.get(), &entry)) {
    // strnlen caps the name at the MAX_PATH array, so a name that fills the whole array is still
    // read in bounds.
    processes.push_back(
        {entry.th32ProcessID, std::string(entry.szExeFile, strnlen(entry.szExeFile, MAX_PATH))});
  }
  return processes;
}

std::optional<std::uint64_t> Win32System::GetProcessCreationTime(std::uint32_t processId) {
  UniqueProcess process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  // Systems older than the limited right know only the full one.
  if (!process) process.reset(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
  if (!process) return std::nullopt;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return std::nullopt;
  // The two FILETIME halves are joined into one 64-bit count of 100-nanosecond units. For example,
  // high 1 and low 2 give 4294967298.
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::optional<std::string> Win32System::GetProcessExeFile(std::uint32_t processId) {
  // One query of the process instead of a snapshot of all of them, which
  // costs milliseconds per new process under load.
  const UniqueProcess process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return std::nullopt;
  char path[MAX_PATH * 2] = {};
  // The size is in characters. On success the call overwrites it with the path length, not
  // counting the terminator.
  DWORD length = sizeof path;
  if (!::QueryFullProcessImageNameA(process.get(), 0, path, &length) || length == 0) {
    return std::nullopt;
  }
  const std::string_view full(path, length);
  // Only the part after the last backslash is kept, so C:\Tools\app.exe gives app.exe. A path with
  // no backslash is returned whole.
  const auto slash = full.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? full : full.substr(slash + 1));
}

std::uint32_t Win32System::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

// A 64-bit build runs only on 64-bit Windows. A 32-bit build asks whether it runs under WOW64, and
// a failed query counts as 32-bit.
bool Win32System::Is64BitWindows() {
  if constexpr (sizeof(void*) == 8) return true;
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

// CharUpperBuffA converts in place by the active ANSI code page, and empty text skips the call.
std::string Win32System::AnsiUpper(std::string_view text) {
  std::string result(text);
  if (!result.empty()) ::CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

// Same conversion as AnsiUpper, but it reuses the caller's string.
void Win32System::AnsiUpperInto(std::string_view text, std::string& result) {
  result.assign(text);
  if (!result.empty()) ::CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
}

std::string Win32System::AnsiLower(std::string_view text) {
  std::string result(text);
  if (!result.empty()) ::CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

// Compares without regard to case by the user's default locale. The explicit lengths mean neither
// view needs a terminator.
bool Win32System::AnsiSameText(std::string_view a, std::string_view b) {
  return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), Length(a), b.data(),
                          Length(b)) == CSTR_EQUAL;
}

// char16_t and wchar_t are both 16-bit UTF-16 units on Windows, so the data is viewed without
// copying and narrowed to the ANSI code page.
std::string Win32System::WideToAnsi(std::u16string_view text) {
  return Narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()),
                CP_ACP);
}

char Win32System::DecimalSeparator() {
  char buffer[8] = {};
  // A result of 0 (failure) or 1 (only the terminator) falls back to '.'. Otherwise only the first
  // character of the separator is used.
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) <= 1) {
    return '.';
  }
  return buffer[0];
}

std::string Win32System::GetShortPathName(std::string_view path) {
  char buffer[260] = {};
  const DWORD length = ::GetShortPathNameA(std::string(path).c_str(), buffer, sizeof buffer);
  // A result that does not fit leaves the buffer unfilled and answers the
  // size it would need.
  if (length == 0 || length >= sizeof buffer) return {};
  // Built from the NUL-terminated buffer, whose content on success is exactly `length` characters.
  return std::string(buffer);
}

// Doubles the buffer until the path fits. A result equal to the buffer size means the path was
// truncated, so 260 at size 260 leads to a retry at 520.
std::string Win32System::ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

int Win32System::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

TextExtent Win32System::MeasureText(std::string_view text, int dpi) {
  const WindowDc screen(nullptr);
  // Without a screen DC there is nothing to select the font into, so an empty extent is returned.
  if (!screen) return {};
  const SelectedObject font(screen.get(), MessageFont(dpi));
  SIZE size{};
  if (!::GetTextExtentPoint32A(screen.get(), text.data(), static_cast<int>(text.size()), &size)) {
    return {};
  }
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(screen.get(), &metrics);
  // The height is the larger of the extent's height and the font's tmHeight. If GetTextMetricsA
  // fails, the metrics stay zero and the extent's height is used.
  return {static_cast<int>(size.cx), static_cast<int>(std::max<LONG>(size.cy, metrics.tmHeight))};
}

}  // namespace corvelle::win32
