// bench_app.exe: what corvelle.exe costs next to an empty program.
//
//   bench_app.exe [RUNS]      measures, printing one line per figure
//   bench_app.exe empty [window]   (started by the above) the empty program
//
// - Start: from process creation to the end of the main window's set-up
//   (corvelle.exe sets its started event there), against the empty
//   program's start to its message loop with one hidden window made (a
//   program that must have a window pays for the first one; the start
//   without a window follows for reference). Medians of RUNS starts (9).
// - Memory: corvelle.exe holding 100 captured icons of a tray client, and
//   the watchdog it starts beside itself, against the empty program with
//   one hidden window (and, for reference, without): working set and
//   private bytes (the pagefile usage; Wine reports no private-usage
//   counter).
// - Restore icons: the captured-icon list rebuilding the notification area
//   for 100 icons of a tray client's window with the hook off, as the command
//   does (direct calls).
//
// corvelle.exe, Razido.dll and trayclient.exe must be beside this program.

#include "platform/win32/win32_api.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/win32/bench_support.h"
#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_platform.h"
#include "tray/owned_tray_icon_list.h"

namespace {

using corvelle::bench::Beside;
using corvelle::bench::Fail;
using corvelle::bench::Pump;
using corvelle::bench::Start;
using corvelle::bench::Started;
using corvelle::bench::WaitPumping;
using Clock = std::chrono::steady_clock;
using corvelle::StartedEventName;
using corvelle::win32::UniqueEvent;
using corvelle::win32::UniqueProcess;
using corvelle::win32::UniqueSnapshot;
using corvelle::win32::UniqueThread;

constexpr char kEmptyReady[] = "corvelle.bench_app.empty_ready";
constexpr int kIcons = 100;

struct Memory {
  double workingSetKiB = 0;
  double privateKiB = 0;
};

Memory MemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) Fail("no memory counters");
  return {counters.WorkingSetSize / 1024.0, counters.PagefileUsage / 1024.0};
}

// The watchdog that `parent` started (corvelle-watchdog.exe), opened for its
// counters; none when there is none.
UniqueProcess WatchdogOf(HANDLE parent) {
  const DWORD parentId = ::GetProcessId(parent);
  const UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
       more = ::Process32Next(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == parentId &&
        ::lstrcmpiA(entry.szExeFile, "corvelle-watchdog.exe") == 0) {
      return UniqueProcess(
          ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
    }
  }
  return {};
}

// Starts a program that sets `readyEvent` when it is ready; answers the time
// it took, leaving the program running in `started`.
double TimedStart(const std::string& commandLine, const char* readyEvent, Started& started) {
  UniqueEvent ready(::CreateEventA(nullptr, TRUE, FALSE, readyEvent));
  const auto begin = Clock::now();
  started = Start(commandLine);
  if (!WaitPumping(ready.get(), 30000)) Fail("not ready: " + commandLine);
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void EndCorvelle(Started& corvelle) {
  // Closing the main window ends the program as the exit command does,
  // without the question.
  const HWND main = ::FindWindowA("CorvelleForm", "Corvelle");
  if (main != nullptr) ::PostMessageA(main, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(corvelle.process.get(), 15000) != WAIT_OBJECT_0) {
    ::TerminateProcess(corvelle.process.get(), 1);
    ::WaitForSingleObject(corvelle.process.get(), 5000);
  }
}

void EndEmpty(Started& empty) {
  ::PostThreadMessageA(::GetThreadId(empty.thread.get()), WM_QUIT, 0, 0);
  if (::WaitForSingleObject(empty.process.get(), 5000) != WAIT_OBJECT_0) {
    ::TerminateProcess(empty.process.get(), 1);
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The trayclient's log holds one "notify add" line per finished call.
int AddsLogged(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  int count = 0;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::string(line).rfind("notify add", 0) == 0) ++count;
  }
  std::fclose(file);
  return count;
}

// The handle of the tray client's window "main", from its log line
// "window main hwnd=0x...": the owner of the icons that are restored. It
// must be another program's window, as the list takes no icons of its own.
HWND ClientMainWindow(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  unsigned long handle = 0;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "window main hwnd=0x%lx", &handle) == 1) break;
  }
  std::fclose(file);
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

double TimeRestoreIcons() {
  const std::string log = Beside("bench_app_owner.log");
  ::DeleteFileA(log.c_str());
  Started client = Start("\"" + Beside("trayclient.exe") + "\" /log \"" + log + "\" wait");
  HWND owner = nullptr;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while ((owner = ClientMainWindow(log)) == nullptr && Clock::now() < deadline) {
    ::WaitForSingleObject(client.process.get(), 50);
  }
  if (owner == nullptr) Fail("the tray client did not make its window");

  corvelle::win32::Win32Platform win;
  const HICON icon = ::LoadIconA(nullptr, IDI_APPLICATION);
  double elapsed = 0;
  {
    corvelle::TQvOwnedTrayIconListEx list(win);
    for (int i = 1; i <= kIcons; ++i) {
      corvelle::TrayNotifyRecord record;
      record.NotifyMessage = NIM_ADD;
      record.cbSize = corvelle::TrayNotifyRecord::kSize;
      record.hWnd = corvelle::win32::FromHwnd(owner);
      record.uID = i;
      record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
      record.uCallbackMessage = WM_APP + 1;
      record.hIcon = corvelle::win32::FromHicon(icon);
      const std::u16string tip = u"Icon " + std::u16string(1, static_cast<char16_t>('0' + i % 10));
      tip.copy(record.szTip, 63);
      list.HandleNotification(record);
    }
    if (list.Count() != kIcons) Fail("the list did not capture every icon");
    // As the command does: direct calls, no worker and no delay.
    for (int i = 0; i < list.Count(); ++i) list.Items(i).UseThread = false;
    const auto begin = Clock::now();
    list.RestoreIcons();
    elapsed = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  }
  for (int i = 1; i <= kIcons; ++i) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = owner;
    data.uID = static_cast<UINT>(i);
    ::Shell_NotifyIconA(NIM_DELETE, &data);
  }
  ::TerminateProcess(client.process.get(), 0);
  ::WaitForSingleObject(client.process.get(), 5000);
  ::DeleteFileA(log.c_str());
  return elapsed;
}

// The empty program: a message loop, and with `withWindow` one hidden
// top-level window, as any program with a window of its own has (it loads
// the system's display driver, which a program without windows never does).
int RunEmpty(bool withWindow) {
  MSG message;
  ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists
  HWND window = nullptr;
  if (withWindow) {
    window = ::CreateWindowExA(0, "STATIC", "bench empty", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    if (window == nullptr) return 1;
  }
  UniqueEvent ready(::OpenEventA(EVENT_MODIFY_STATE, FALSE, kEmptyReady));
  if (ready) ::SetEvent(ready.get());
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  if (window != nullptr) ::DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "empty") {
    return RunEmpty(argc > 2 && std::string(argv[2]) == "window");
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string self = "\"" + Beside("bench_app.exe") + "\" empty";
  const std::string selfWithWindow = self + " window";
  const std::string corvelleLine = "\"" + Beside("corvelle.exe") + "\"";

  // Interleaved, so that a busy moment of the machine falls on all three.
  std::vector<double> windowStarts;
  std::vector<double> emptyStarts;
  std::vector<double> corvelleStarts;
  for (int run = 0; run < runs; ++run) {
    Started emptyWithWindow;
    windowStarts.push_back(TimedStart(selfWithWindow, kEmptyReady, emptyWithWindow));
    EndEmpty(emptyWithWindow);
    Started empty;
    emptyStarts.push_back(TimedStart(self, kEmptyReady, empty));
    EndEmpty(empty);
    Started corvelle;
    corvelleStarts.push_back(TimedStart(corvelleLine, StartedEventName, corvelle));
    EndCorvelle(corvelle);
  }
  const double windowStart = Median(windowStarts);
  const double emptyStart = Median(emptyStarts);
  const double corvelleStart = Median(corvelleStarts);
  std::printf(
      "start: empty with a window %.1f ms, corvelle %.1f ms (ratio %.2f); empty without a window "
      "%.1f ms; medians of %d\n",
      windowStart, corvelleStart, corvelleStart / windowStart, emptyStart, runs);
  // The fastest start beside the median: on a busy machine it shows what a
  // start costs when nothing else runs.
  const auto fastest = [](const std::vector<double>& starts) {
    return *std::min_element(starts.begin(), starts.end()) * 1000;
  };
  std::printf("BENCH app_start empty_program_with_window %.1f min_us=%.1f\n", windowStart * 1000,
              fastest(windowStarts));
  std::printf("BENCH app_start corvelle %.1f min_us=%.1f\n", corvelleStart * 1000,
              fastest(corvelleStarts));
  std::printf("BENCH app_start empty_program %.1f min_us=%.1f\n", emptyStart * 1000,
              fastest(emptyStarts));

  // Memory, each program settled in its loop.
  Started empty;
  TimedStart(self, kEmptyReady, empty);
  Started emptyWithWindow;
  TimedStart(selfWithWindow, kEmptyReady, emptyWithWindow);
  Started corvelle;
  TimedStart(corvelleLine, StartedEventName, corvelle);
  const std::string log = Beside("bench_app_trayclient.log");
  ::DeleteFileA(log.c_str());
  std::string clientLine = "\"" + Beside("trayclient.exe") + "\" /log \"" + log + "\"";
  for (int i = 1; i <= kIcons; ++i) clientLine += " \"add id=" + std::to_string(i) + "\"";
  clientLine += " wait";
  Started client = Start(clientLine);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (AddsLogged(log) < kIcons && Clock::now() < deadline) {
    ::WaitForSingleObject(client.process.get(), 100);
  }
  if (AddsLogged(log) < kIcons) Fail("the tray client did not add its icons");
  ::Sleep(1000);  // let all settle after the burst
  const Memory emptyMemory = MemoryOf(empty.process.get());
  const Memory windowMemory = MemoryOf(emptyWithWindow.process.get());
  const Memory corvelleMemory = MemoryOf(corvelle.process.get());
  for (const auto& [what, base] :
       {std::pair{"empty with a window", windowMemory}, std::pair{"empty", emptyMemory}}) {
    std::printf(
        "memory: working set %s %.0f KiB, corvelle with %d icons %.0f KiB (ratio %.2f); "
        "private bytes %.0f KiB against %.0f KiB (ratio %.2f)\n",
        what, base.workingSetKiB, kIcons, corvelleMemory.workingSetKiB,
        corvelleMemory.workingSetKiB / base.workingSetKiB, base.privateKiB,
        corvelleMemory.privateKiB, corvelleMemory.privateKiB / base.privateKiB);
  }
  // Sizes in KiB in the table's number column; the group names say so. The
  // baseline first: the empty program with its one hidden window.
  std::printf("BENCH app_working_set_KiB empty_program_with_window %.0f\n",
              windowMemory.workingSetKiB);
  std::printf("BENCH app_working_set_KiB corvelle_100_icons %.0f\n", corvelleMemory.workingSetKiB);
  std::printf("BENCH app_working_set_KiB empty_program %.0f\n", emptyMemory.workingSetKiB);
  std::printf("BENCH app_private_KiB empty_program_with_window %.0f\n", windowMemory.privateKiB);
  std::printf("BENCH app_private_KiB corvelle_100_icons %.0f\n", corvelleMemory.privateKiB);
  std::printf("BENCH app_private_KiB empty_program %.0f\n", emptyMemory.privateKiB);
  if (const UniqueProcess watchdog = WatchdogOf(corvelle.process.get())) {
    const Memory watchdogMemory = MemoryOf(watchdog.get());
    std::printf("memory: watchdog working set %.0f KiB, private bytes %.0f KiB\n",
                watchdogMemory.workingSetKiB, watchdogMemory.privateKiB);
    std::printf("BENCH app_working_set_KiB watchdog %.0f\n", watchdogMemory.workingSetKiB);
    std::printf("BENCH app_private_KiB watchdog %.0f\n", watchdogMemory.privateKiB);
  } else {
    std::printf("memory: no watchdog beside corvelle.exe\n");
  }
  EndCorvelle(corvelle);
  ::TerminateProcess(client.process.get(), 0);
  ::WaitForSingleObject(client.process.get(), 5000);
  ::DeleteFileA(log.c_str());
  EndEmpty(empty);
  EndEmpty(emptyWithWindow);

  const double restore = TimeRestoreIcons();
  std::printf("restore icons: %d icons, hook off, %.1f ms\n", kIcons, restore);
  std::printf("BENCH app_restore_icons 100_icons_hook_off %.1f\n", restore * 1000);
  return 0;
}
