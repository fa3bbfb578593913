// bench_load.exe: busy programs' notify-icon calls while corvelle.exe starts,
// while "Restore icons" runs, and under a steady load of many programs.
//
//   bench_load.exe [--clients64] [--bursts-only] [--seconds N]
//
// The programs are load_client.exe processes (tools/load_client.cpp, beside
// this program; with --clients64 load_client64.exe), each one window and one
// icon whose tip changes every few milliseconds; each logs the time of every
// call it made.
//
// - Bursts: ten programs changing their tips every 20 ms, their icons
//   remembered hidden, while corvelle.exe starts (three starts: from its
//   launch to 11 s after its set-up, past the 64-bit helper's catch-up) and
//   while "Restore icons" runs (three times, to 3 s after the programs were
//   told to add their icons again). Against the median call in steady state
//   (the last 3 s of each start's run, hooked):
//     BENCH load_start steady_round_trip / longest_call
//     BENCH load_restore steady_round_trip / longest_call
//   and as counts (the third column is a count, not a time):
//     BENCH load_start_count calls_over_100ms / calls_over_20ms /
//                            let_through_hooked   (and load_restore_count)
//   A held-back icon's call that reaches the notification area was let
//   through uncaptured; "let_through_hooked" counts those made wholly while
//   the hook's reporting switch was on and after the icon's add was
//   reported (the hook is off during a restore's re-adds, by design, and
//   until its add the list does not know an icon: what passed then is not
//   counted; as that switching off can be shorter than one look at the
//   switch, a restore's calls until the programs are told are not counted).
// - Steady load: 50 programs changing their tips every 10 to 50 ms for N
//   seconds (60), without Corvelle, then with it (set up and settled first):
//     BENCH load50_p99 without / with     (and load50_p50, load50_max)
//
// The notification area is a stand-in on a thread of this program that
// answers at once and records every call, as bench_hook.exe's: Wine's own
// taskbar would drown what is measured. corvelle.exe is the one beside this
// program.

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/win32/bench_support.h"
#include "platform/process_contracts.h"
#include "platform/registry.h"
#include "platform/win32/handles.h"
#include "tests/e2e/harness/switch_watch.h"

namespace {

using corvelle::bench::Beside;
using corvelle::bench::Fail;
using corvelle::bench::Pump;
using corvelle::win32::UniqueEvent;
using corvelle::win32::UniqueProcess;
using corvelle::win32::UniqueThread;
using corvelle::win32::UniqueWindow;

constexpr char kSettingsKey[] = "Software\\Wystan\\Corvelle\\TrayIconManager";
constexpr char kHiddenEntryKey[] = "Software\\Wystan\\Corvelle\\TrayIconManager\\AutoHideFiles\\0";

std::int64_t g_frequency = 1;

std::int64_t Now() { return corvelle::e2e::PerformanceNow(); }

std::int64_t Ms(double ms) { return static_cast<std::int64_t>(ms * g_frequency / 1000.0); }

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits `ms`, or until `done` holds, pumping this thread's messages.
template <typename Done>
bool PumpFor(double ms, Done done) {
  const std::int64_t end = Now() + Ms(ms);
  for (;;) {
    Pump();
    if (done()) return true;
    const std::int64_t left = end - Now();
    if (left <= 0) return false;
    ::MsgWaitForMultipleObjects(
        0, nullptr, FALSE,
        static_cast<DWORD>(std::min<std::int64_t>(left * 1000 / g_frequency, 10)), QS_ALLINPUT);
  }
}

void PumpFor(double ms) {
  PumpFor(ms, [] { return false; });
}

UniqueProcess Start(const std::string& commandLine) {
  return corvelle::bench::Start(commandLine).process;
}

// --- The stand-in notification area ------------------------------------------

struct Arrival {
  std::uint32_t message;
  std::uint32_t client;  // from the tip "L<client>.<number>"
  std::uint32_t number;
};

std::mutex g_arrivalsLock;
std::vector<Arrival> g_arrivals;

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return ::DefWindowProcA(window, message, wParam, lParam);
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // Wine's record: hWnd, uID, uFlags, uCallbackMessage, then the tip as 128
  // UTF-16 units at offset 16.
  if (copy->cbData >= 16 + 2 * 16) {
    const auto* tip = reinterpret_cast<const wchar_t*>(static_cast<const char*>(copy->lpData) + 16);
    char text[32] = {};
    for (int i = 0; i < 31 && tip[i] != 0; ++i) text[i] = static_cast<char>(tip[i]);
    unsigned client = 0;
    unsigned number = 0;
    if (std::sscanf(text, "L%u.%u", &client, &number) == 2) {
      const std::lock_guard lock(g_arrivalsLock);
      g_arrivals.push_back({static_cast<std::uint32_t>(copy->dwData), client, number});
    }
  }
  return TRUE;
}

class StandInTray {
 public:
  StandInTray() {
    UniqueEvent ready(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    thread_ = std::thread([this, handle = ready.get()] { Run(handle); });
    ::WaitForSingleObject(ready.get(), 10000);
  }
  ~StandInTray() {
    ::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }

 private:
  void Run(HANDLE ready) {
    threadId_ = ::GetCurrentThreadId();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TrayProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Shell_TrayWnd";
    ::RegisterClassA(&windowClass);
    UniqueWindow tray(::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "",
                                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        windowClass.hInstance, nullptr));
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue, for the quit
    ::SetEvent(ready);
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  }

  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
};

// --- The busy programs ---------------------------------------------------------

struct Call {
  bool add;
  std::uint32_t number;
  std::int64_t start;
  std::int64_t durationUs;
};

class Clients {
 public:
  Clients(std::string program, int count, int minMs, int maxMs) {
    const std::string tag = std::to_string(::GetCurrentProcessId()) + "." + std::to_string(++runs_);
    const std::string quitName = "corvelle.bench_load.quit." + tag;
    const std::string readyName = "corvelle.bench_load.ready." + tag;
    quit_ = UniqueEvent(::CreateEventA(nullptr, TRUE, FALSE, quitName.c_str()));
    std::vector<UniqueEvent> ready;
    for (int i = 0; i < count; ++i) {
      const std::string name = readyName + "." + std::to_string(i);
      ready.emplace_back(::CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
      logs_.push_back(Beside("bench_load_" + std::to_string(i) + ".log"));
      ::DeleteFileA(logs_.back().c_str());
      processes_.push_back(Start("\"" + program + "\" " + std::to_string(i) + " " +
                                 std::to_string(minMs) + " " + std::to_string(maxMs) + " " +
                                 quitName + " " + readyName + " \"" + logs_.back() + "\""));
    }
    for (auto& event : ready) {
      HANDLE handle = event.get();
      if (!PumpFor(60000, [&] { return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; })) {
        Fail("a load client did not start");
      }
    }
  }

  // Ends the programs and reads their logs: the calls of each, by index.
  std::vector<std::vector<Call>> Stop() {
    ::SetEvent(quit_.get());
    for (auto& process : processes_) {
      HANDLE handle = process.get();
      if (!PumpFor(30000, [&] { return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; })) {
        ::TerminateProcess(handle, 1);
      }
    }
    std::vector<std::vector<Call>> calls;
    for (const std::string& path : logs_) {
      calls.emplace_back();
      FILE* file = std::fopen(path.c_str(), "rb");
      if (file == nullptr) continue;
      char kind[16];
      unsigned number = 0;
      long long start = 0;
      long long duration = 0;
      char line[256];
      while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::sscanf(line, "%15s %u %lld %lld", kind, &number, &start, &duration) == 4) {
          calls.back().push_back({std::strcmp(kind, "add") == 0, number, start, duration});
        }
      }
      std::fclose(file);
      ::DeleteFileA(path.c_str());
    }
    return calls;
  }

 private:
  static inline int runs_ = 0;
  UniqueEvent quit_;
  std::vector<UniqueProcess> processes_;
  std::vector<std::string> logs_;
};

// --- corvelle.exe ----------------------------------------------------------------

std::string CorvellePath() { return Beside("corvelle.exe"); }

// A hidden top-level window that hears "TaskbarCreated", as programs do.
class TaskbarListener {
 public:
  TaskbarListener() {
    message_ = ::RegisterWindowMessageA("TaskbarCreated");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "CorvelleBenchLoadListener";
    ::RegisterClassA(&windowClass);
    window_ =
        UniqueWindow(::CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "", WS_POPUP, 0,
                                       0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr));
  }
  static inline std::int64_t told = 0;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == message_) told = Now();
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  static inline UINT message_ = 0;
  UniqueWindow window_;
};

struct CorvelleRun {
  UniqueProcess process;
  std::int64_t launched = 0;
  std::int64_t setUp = 0;
};

CorvelleRun StartCorvelle() {
  UniqueEvent started(::CreateEventA(nullptr, TRUE, FALSE, corvelle::StartedEventName));
  CorvelleRun run;
  run.launched = Now();
  run.process = Start("\"" + CorvellePath() + "\"");
  HANDLE handle = started.get();
  if (!PumpFor(30000, [&] { return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; })) {
    Fail("corvelle.exe did not finish its set-up");
  }
  run.setUp = Now();
  return run;
}

void EndCorvelle(CorvelleRun& run) {
  // Closing the main window ends the program as the exit command does.
  const HWND main = ::FindWindowA("CorvelleForm", "Corvelle");
  if (main != nullptr) ::PostMessageA(main, WM_CLOSE, 0, 0);
  HANDLE handle = run.process.get();
  if (!PumpFor(15000, [&] { return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; })) {
    ::TerminateProcess(handle, 1);
    ::WaitForSingleObject(handle, 5000);
  }
}

struct ChildSearch {
  const char* text;
  HWND found = nullptr;
};

BOOL CALLBACK MatchText(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  char buffer[128] = {};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  if (std::strcmp(buffer, search->text) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

// Presses "Restore icons" as a click does; false when there is no button.
bool PressRestoreIcons() {
  const HWND main = ::FindWindowA("CorvelleForm", "Corvelle");
  if (main == nullptr) return false;
  ChildSearch search{"&Restore icons"};
  ::EnumChildWindows(main, &MatchText, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(search.found), BN_CLICKED),
                 reinterpret_cast<LPARAM>(search.found));
  return true;
}

HKEY CurrentUser() {
  return reinterpret_cast<HKEY>(
      static_cast<LONG_PTR>(static_cast<LONG>(corvelle::reg::HKEY_CURRENT_USER)));
}

bool SetSetting(const char* key, const char* name, const char* value) {
  HKEY opened = nullptr;
  if (::RegCreateKeyExA(CurrentUser(), key, 0, nullptr, 0, corvelle::reg::KEY_SET_VALUE, nullptr,
                        &opened, nullptr) != corvelle::reg::ERROR_SUCCESS) {
    return false;
  }
  const LONG result =
      ::RegSetValueExA(opened, name, 0, corvelle::reg::REG_SZ, reinterpret_cast<const BYTE*>(value),
                       std::strlen(value) + 1);
  ::RegCloseKey(opened);
  return result == corvelle::reg::ERROR_SUCCESS;
}

// --- Figures -------------------------------------------------------------------

struct Window {
  std::int64_t from;
  std::int64_t to;
  bool Holds(std::int64_t t) const { return t >= from && t < to; }
};

struct Burst {
  double longestUs = 0;
  std::int64_t longestAt = 0;
  int over100ms = 0;
  int over20ms = 0;
  int letThrough = 0;
  std::int64_t firstLetThrough = 0;
  std::int64_t lastLetThrough = 0;
};

// `offByDesign`: where the hook may be off for less than one look at its
// switch (a restore's re-adds): no let-through is counted there.
Burst Measure(const std::vector<std::vector<Call>>& calls, const std::vector<Window>& windows,
              const std::vector<Arrival>& arrivals,
              const std::vector<std::pair<std::int64_t, std::int64_t>>& switchOn,
              const std::vector<Window>& offByDesign = {}) {
  Burst burst;
  const auto inside = [&](std::int64_t t) {
    return std::any_of(windows.begin(), windows.end(), [&](const Window& w) { return w.Holds(t); });
  };
  for (const auto& client : calls) {
    for (const Call& call : client) {
      if (!inside(call.start)) continue;
      if (static_cast<double>(call.durationUs) > burst.longestUs) {
        burst.longestUs = static_cast<double>(call.durationUs);
        burst.longestAt = call.start;
      }
      if (call.durationUs > 100000) ++burst.over100ms;
      if (call.durationUs > 20000) ++burst.over20ms;
    }
  }
  // A held-back icon's change that reached the notification area, made
  // while the hook was on and after its owner's add had been reported in
  // that same stretch (before it, the list does not know the icon yet and
  // lets its changes pass, as for any icon it never saw added).
  const auto onInterval = [&](std::int64_t from, std::int64_t to) -> int {
    for (std::size_t i = 0; i < switchOn.size(); ++i) {
      if (from >= switchOn[i].first && to <= switchOn[i].second) return static_cast<int>(i);
    }
    return -1;
  };
  const auto end = [](const Call& call) {
    return call.start + call.durationUs * g_frequency / 1000000;
  };
  for (const Arrival& arrival : arrivals) {
    if (arrival.message != NIM_MODIFY || arrival.client >= calls.size()) continue;
    const auto& mine = calls[arrival.client];
    for (const Call& call : mine) {
      if (call.add || call.number != arrival.number || !inside(call.start)) continue;
      if (std::any_of(offByDesign.begin(), offByDesign.end(),
                      [&](const Window& w) { return w.Holds(call.start); })) {
        break;
      }
      const int on = onInterval(call.start, end(call));
      if (on < 0) break;
      const bool known = std::any_of(mine.begin(), mine.end(), [&](const Call& add) {
        return add.add && onInterval(add.start, end(add)) == on && end(add) <= call.start;
      });
      if (!known) break;
      if (burst.letThrough++ == 0) burst.firstLetThrough = call.start;
      burst.lastLetThrough = std::max(burst.lastLetThrough, call.start);
      break;
    }
  }
  return burst;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[at];
}

void Print(const char* group, const char* name, double value, const char* note = "") {
  std::printf("BENCH %s %s %.1f %s\n", group, name, value, note);
  std::fflush(stdout);
}

void RunBursts(const std::string& client, const char* clientExeName) {
  if (!SetSetting(kHiddenEntryKey, "ExeName", clientExeName) ||
      !SetSetting(kHiddenEntryKey, "IconState", "0") ||
      !SetSetting(kHiddenEntryKey, "Order", "0")) {
    Fail("cannot remember the clients' icons hidden");
  }
  TaskbarListener listener;
  corvelle::e2e::SwitchWatch watch;
  Clients clients(client, 10, 20, 20);
  PumpFor(1000);

  std::vector<Window> starts;
  std::vector<Window> steady;
  std::vector<Window> restores;
  std::vector<Window> reAdding;
  for (int run = 0; run < 3; ++run) {
    CorvelleRun corvelle = StartCorvelle();
    starts.push_back({corvelle.launched, corvelle.setUp + Ms(11000)});
    std::printf("start %d: set up in %.0f ms\n", run + 1,
                static_cast<double>(corvelle.setUp - corvelle.launched) * 1000.0 /
                    static_cast<double>(g_frequency));
    PumpFor(14000);
    steady.push_back({Now() - Ms(3000), Now()});
    if (run == 2) {
      for (int restore = 0; restore < 3; ++restore) {
        TaskbarListener::told = 0;
        const std::int64_t pressed = Now();
        if (!PressRestoreIcons()) Fail("no Restore icons button");
        if (!PumpFor(15000, [] { return TaskbarListener::told != 0; })) {
          Fail("Restore icons did not tell the programs");
        }
        reAdding.push_back({pressed, Now()});
        PumpFor(3000);
        restores.push_back({pressed, Now()});
        PumpFor(1000);
      }
    }
    EndCorvelle(corvelle);
    PumpFor(2000);
  }
  const auto calls = clients.Stop();
  const auto switchOn = watch.Intervals();
  std::vector<Arrival> arrivals;
  {
    const std::lock_guard lock(g_arrivalsLock);
    arrivals = g_arrivals;
  }

  std::vector<double> steadyCalls;
  for (const auto& one : calls) {
    for (const Call& call : one) {
      if (!call.add && std::any_of(steady.begin(), steady.end(),
                                   [&](const Window& w) { return w.Holds(call.start); })) {
        steadyCalls.push_back(static_cast<double>(call.durationUs));
      }
    }
  }
  const double roundTrip = Percentile(steadyCalls, 0.5);
  // Where each burst's time went, for human readers.
  const auto since = [](std::int64_t t, std::int64_t from) {
    return static_cast<double>(t - from) * 1000.0 / static_cast<double>(g_frequency);
  };
  for (std::size_t i = 0; i < starts.size() + restores.size(); ++i) {
    const bool isStart = i < starts.size();
    const Window window = isStart ? starts[i] : restores[i - starts.size()];
    const Burst one = Measure(calls, {window}, arrivals, switchOn, reAdding);
    std::printf(
        "%s %zu: longest %.1f ms at +%.0f ms, %d over 100 ms; %d let through "
        "(+%.0f to +%.0f ms)\n",
        isStart ? "start" : "restore", isStart ? i + 1 : i + 1 - starts.size(),
        one.longestUs / 1000.0, since(one.longestAt, window.from), one.over100ms, one.letThrough,
        since(one.firstLetThrough, window.from), since(one.lastLetThrough, window.from));
  }
  for (const auto& on : switchOn) {
    std::printf("hook on from +%.0f ms to +%.0f ms\n", since(on.first, starts[0].from),
                since(on.second, starts[0].from));
  }
  const Burst start = Measure(calls, starts, arrivals, switchOn);
  const Burst restore = Measure(calls, restores, arrivals, switchOn, reAdding);
  Print("load_start", "steady_round_trip", roundTrip, "(10 programs, every 20 ms, hooked)");
  Print("load_start", "longest_call", start.longestUs, "(3 starts, to 11 s after set-up)");
  Print("load_start_count", "calls_over_100ms", start.over100ms, "(a count)");
  Print("load_start_count", "calls_over_20ms", start.over20ms, "(a count)");
  Print("load_start_count", "let_through_hooked", start.letThrough, "(a count)");
  Print("load_restore", "steady_round_trip", roundTrip);
  Print("load_restore", "longest_call", restore.longestUs, "(3 restores)");
  Print("load_restore_count", "calls_over_100ms", restore.over100ms, "(a count)");
  Print("load_restore_count", "calls_over_20ms", restore.over20ms, "(a count)");
  Print("load_restore_count", "let_through_hooked", restore.letThrough, "(a count)");

  HKEY settings = nullptr;
  if (::RegOpenKeyExA(CurrentUser(), kSettingsKey, 0, corvelle::reg::KEY_ALL_ACCESS, &settings) ==
      corvelle::reg::ERROR_SUCCESS) {
    ::RegDeleteTreeA(settings, "AutoHideFiles");
    ::RegCloseKey(settings);
  }
}

std::vector<double> Durations(const std::vector<std::vector<Call>>& calls) {
  std::vector<double> all;
  for (const auto& one : calls) {
    for (const Call& call : one) all.push_back(static_cast<double>(call.durationUs));
  }
  return all;
}

void RunSteadyLoad(const std::string& client, int seconds) {
  std::vector<double> without;
  {
    Clients clients(client, 50, 10, 50);
    PumpFor(seconds * 1000.0);
    without = Durations(clients.Stop());
  }
  CorvelleRun corvelle = StartCorvelle();
  PumpFor(12000);  // past the 64-bit helper's catch-up
  std::vector<double> with;
  {
    Clients clients(client, 50, 10, 50);
    PumpFor(seconds * 1000.0);
    with = Durations(clients.Stop());
  }
  EndCorvelle(corvelle);
  const std::string note = "(50 programs, every 10-50 ms, " + std::to_string(seconds) + " s)";
  Print("load50_p99", "without", Percentile(without, 0.99), note.c_str());
  Print("load50_p99", "with", Percentile(with, 0.99));
  Print("load50_p50", "without", Percentile(without, 0.5));
  Print("load50_p50", "with", Percentile(with, 0.5));
  Print("load50_max", "without", Percentile(without, 1.0));
  Print("load50_max", "with", Percentile(with, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  g_frequency = frequency.QuadPart;
  std::string client = Beside("load_client.exe");
  const char* clientExeName = "LOAD_CLIENT.EXE";
  bool burstsOnly = false;
  int seconds = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--clients64") {
      client = Beside("load_client64.exe");
      clientExeName = "LOAD_CLIENT64.EXE";
    }
    if (argument == "--bursts-only") burstsOnly = true;
    if (argument == "--seconds" && i + 1 < argc) seconds = std::max(1, std::atoi(argv[++i]));
  }
  if (!Exists(client)) Fail("no " + client);
  if (!Exists(CorvellePath())) Fail("no corvelle.exe");
  ::GetDesktopWindow();  // so that the stand-in is found at once
  StandInTray tray;
  RunBursts(client, clientExeName);
  if (!burstsOnly) RunSteadyLoad(client, seconds);
  return 0;
}
