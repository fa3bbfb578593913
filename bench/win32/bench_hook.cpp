// bench_hook.exe: what the hook adds to one Shell_NotifyIconA NIM_MODIFY.
//
//   bench_hook.exe [CALLS]        measures, printing one BENCH line per case
//   bench_hook.exe host ANSWER    (started by the above) the answering program
//   bench_hook.exe pixelhost ANSWER   the same, asking for the icons' pixels
//
// The three cases run in one process, one after the other: the hook off; on, with a host program
// that answers 0 (the call goes on to the notification area); and on, with a host that answers 1
// (the call is kept); then the same two with the host asking for the icon's
// pixels, which the hook then reads and appends to each report (the
// modify carries the system's application icon, 32x32 here).
// Each case is reported as the median (and mean) time of one call, as
//   BENCH nim_modify <case> <median_us> mean_us=<mean>
// which scripts/bench reads; its ratios are to the first case, the hook off.
// Later groups: first adds against the real list, and calls while the host
// is frozen: one that never answered, and one that held the icon back first
// (how many of those calls reach the notification area follows that group's
// series as reached_tray=N/20).
//
// The notification area is a stand-in on a thread of this program that
// answers at once (a top-level "Shell_TrayWnd" is where the shell sends every
// call under Wine): Wine's own taskbar takes milliseconds per call, varying
// far more than the hook's whole cost, and would drown what is measured.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/hook_link.h"
#include "bench/win32/bench_support.h"
#include "platform/process_contracts.h"
#include "tray/owned_tray_icon_list.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace {

using corvelle::bench::Pump;
using Clock = std::chrono::steady_clock;
using corvelle::win32::UniqueEvent;
using corvelle::win32::UniqueHandle;

constexpr char kReadyEvent[] = "corvelle.bench_hook.ready";
constexpr char kQuitEvent[] = "corvelle.bench_hook.quit";
constexpr char kIdleQuitEvent[] = "corvelle.bench_hook.idle.quit";
// Set by the measuring process: the host stops pumping, and says so.
constexpr char kFreezeEvent[] = "corvelle.bench_hook.freeze";
constexpr char kFrozenEvent[] = "corvelle.bench_hook.frozen";
constexpr int kIdleProcesses = 100;
constexpr int kFrozenSeries = 20;
constexpr UINT kIconId = 1;
// The 64-bit build measures Razido64.dll, loaded by the host itself.
constexpr corvelle::HookLinkOptions kHookLink =
    sizeof(void*) == 8 ? corvelle::HookLinkOptions{corvelle::Hook64LibraryName, false}
                       : corvelle::HookLinkOptions{};

// The calls that reached the notification area.
std::atomic<int> g_trayCalls{0};

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    ++g_trayCalls;
    return TRUE;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// A notification area that takes every call at once, until `quit` is set.
void RunTray(HANDLE ready, HANDLE quit) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = TrayProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "Shell_TrayWnd";
  ::RegisterClassA(&windowClass);
  corvelle::win32::UniqueWindow tray(
      ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 0, 0,
                        nullptr, nullptr, windowClass.hInstance, nullptr));
  ::SetEvent(ready);
  while (::MsgWaitForMultipleObjects(1, &quit, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    Pump();
  }
}

// Switches the hook on for `window`, tells the measuring process, and pumps
// (or, frozen, only waits) until it is told to quit. Told to freeze, it stops
// pumping from then on.
int ServeReports(corvelle::win32::Win32Platform& win, corvelle::WindowHandle window, bool frozen,
                 bool askPixels = false) {
  corvelle::HookLink link(
      win, [] {}, kHookLink);
  link.LoadHookLibrary(window);
  if (askPixels) link.AskForIconPixels();
  UniqueEvent ready(::OpenEventA(EVENT_MODIFY_STATE, FALSE, kReadyEvent));
  UniqueEvent quit(::OpenEventA(SYNCHRONIZE, FALSE, kQuitEvent));
  if (!ready || !quit) return 2;
  ::SetEvent(ready.get());
  UniqueEvent freeze(::OpenEventA(SYNCHRONIZE, FALSE, kFreezeEvent));
  HANDLE waitFor[] = {quit.get(), freeze.get()};
  const DWORD count = freeze ? 2 : 1;
  if (!frozen) {
    DWORD woke = 0;
    while ((woke = ::MsgWaitForMultipleObjects(count, waitFor, FALSE, 30000, QS_ALLINPUT)) ==
           WAIT_OBJECT_0 + count) {
      Pump();
    }
    frozen = woke == WAIT_OBJECT_0 + 1;
  }
  if (frozen) {
    UniqueEvent told(::OpenEventA(EVENT_MODIFY_STATE, FALSE, kFrozenEvent));
    if (told) ::SetEvent(told.get());
    ::WaitForSingleObject(quit.get(), 60000);
  }
  link.UnloadHookLibrary();
  return 0;
}

// The answering program: a window that answers every report with `answer`
// at once.
int RunHost(int answer, bool frozen, bool askPixels = false) {
  corvelle::win32::Win32Platform win;
  auto window = win.platform().windows.CreateMessageWindow(
      [answer](std::uint32_t message, corvelle::WParam, corvelle::LParam) -> corvelle::LResult {
        return message == WM_COPYDATA ? answer : 0;
      });
  return ServeReports(win, window->Handle(), frozen, askPixels);
}

// The system facts of the real platform without processes' creation times:
// the list then names every executable from the whole process list.
class NoCreationTimes final : public corvelle::ISystem {
 public:
  explicit NoCreationTimes(corvelle::ISystem& real) : real_(real) {}
  std::optional<std::uint32_t> GetVersionPlatformId() override {
    return real_.GetVersionPlatformId();
  }
  std::optional<std::vector<corvelle::ProcessEntry>> GetProcessList() override {
    return real_.GetProcessList();
  }
  std::string AnsiUpper(std::string_view text) override { return real_.AnsiUpper(text); }
  std::string AnsiLower(std::string_view text) override { return real_.AnsiLower(text); }
  bool AnsiSameText(std::string_view a, std::string_view b) override {
    return real_.AnsiSameText(a, b);
  }
  std::string WideToAnsi(std::u16string_view text) override { return real_.WideToAnsi(text); }
  char DecimalSeparator() override { return real_.DecimalSeparator(); }
  std::string GetShortPathName(std::string_view path) override {
    return real_.GetShortPathName(path);
  }
  std::string ExecutablePath() override { return real_.ExecutablePath(); }
  int GetSystemMetrics(int index) override { return real_.GetSystemMetrics(index); }

 private:
  corvelle::ISystem& real_;
};

// The real captured-icon list as the host.
int RunList(bool cache) {
  corvelle::win32::Win32Platform win;
  corvelle::Platform& real = win;
  NoCreationTimes uncached(real.system);
  corvelle::Platform platform{
      real.windows,  real.shell,  real.timers, cache ? real.system : uncached,
      real.registry, real.files,  real.kernel, real.modules,
      real.hotKeys,  real.dialogs};
  corvelle::TQvOwnedTrayIconListEx list(platform);
  return ServeReports(win, list.Handle(), false);
}

// One of the idle processes that make the process list long.
int RunIdle() {
  UniqueEvent quit(::OpenEventA(SYNCHRONIZE, FALSE, kIdleQuitEvent));
  if (!quit) return 2;
  ::WaitForSingleObject(quit.get(), 120000);
  return 0;
}

struct Result {
  double medianUs;
  double meanUs;
};

Result TimeModifies(NOTIFYICONDATAA& data, int calls) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    std::snprintf(data.szTip, sizeof data.szTip, "bench %d", i);
    const auto start = Clock::now();
    ::Shell_NotifyIconA(NIM_MODIFY, &data);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    Pump();
  }
  double sum = 0;
  for (double t : times) sum += t;
  std::nth_element(times.begin(), times.begin() + calls / 2, times.end());
  return {times[static_cast<std::size_t>(calls / 2)], sum / calls};
}

struct StartedHost {
  UniqueEvent quit;
  corvelle::win32::UniqueProcess process;
  ~StartedHost() {
    ::SetEvent(quit.get());
    ::WaitForSingleObject(process.get(), 10000);
  }
};

// Starts this program again with `arguments`, waits for it to report being
// ready and for the hook library to be here.
std::unique_ptr<StartedHost> StartHost(const std::string& arguments) {
  UniqueEvent ready(::CreateEventA(nullptr, FALSE, FALSE, kReadyEvent));
  UniqueEvent quit(::CreateEventA(nullptr, TRUE, FALSE, kQuitEvent));
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string commandLine = "\"" + std::string(exe) + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "cannot start the host\n");
    std::exit(1);
  }
  auto host = std::make_unique<StartedHost>();
  host->quit = std::move(quit);
  host->process.reset(process.hProcess);
  corvelle::win32::UniqueThread hostThread(process.hThread);
  HANDLE waitFor = ready.get();
  while (::MsgWaitForMultipleObjects(1, &waitFor, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    Pump();
  }
  // The library arrives here with the host's wake-up message; take it.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (::GetModuleHandleA(kHookLink.library.data()) == nullptr && Clock::now() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  if (::GetModuleHandleA(kHookLink.library.data()) == nullptr) {
    std::fprintf(stderr, "the hook library never arrived\n");
    std::exit(1);
  }
  return host;
}

// Times the calls with a host answering `answer`.
// `pixels`: the host asks the hook for the icons' pixels, as the program
// does where it cannot copy them.
Result TimeWithHost(NOTIFYICONDATAA& data, int calls, int answer, bool pixels = false) {
  auto host = StartHost((pixels ? "pixelhost " : "host ") + std::to_string(answer));
  TimeModifies(data, calls / 10 + 1);  // warm-up
  return TimeModifies(data, calls);
}

Result Summarise(std::vector<double>& times) {
  double sum = 0;
  for (double t : times) sum += t;
  const std::size_t middle = times.size() / 2;
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(middle), times.end());
  return {times[middle], sum / static_cast<double>(times.size())};
}

// The adds of `calls` new icon IDs, each captured by the list as a new icon
// (and taken away again, untimed).
Result TimeFirstAdds(NOTIFYICONDATAA& data, int calls, bool cache) {
  auto host = StartHost(std::string("list ") + (cache ? "1" : "0"));
  std::vector<double> times;
  const UINT saved = data.uID;
  for (int i = 0; i < calls / 10 + 1 + calls; ++i) {
    data.uID = 1000 + static_cast<UINT>(i);
    const auto start = Clock::now();
    ::Shell_NotifyIconA(NIM_ADD, &data);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (i > calls / 10) times.push_back(us);  // after the warm-up
    ::Shell_NotifyIconA(NIM_DELETE, &data);
    Pump();
  }
  data.uID = saved;
  return Summarise(times);
}

// With the host frozen: the first call alone, and the total of a series.
std::pair<Result, Result> TimeFrozen(NOTIFYICONDATAA& data) {
  auto host = StartHost("frozen");
  std::vector<double> times;
  for (int i = 0; i < kFrozenSeries; ++i) {
    const auto start = Clock::now();
    ::Shell_NotifyIconA(NIM_MODIFY, &data);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  double total = 0;
  for (double t : times) total += t;
  return {Result{times[0], times[0]}, Result{total, total}};
}

// With a host that held the icon back and then froze: the first call alone,
// the total of a series, and how many of the series reached the
// notification area.
struct FrozenHeld {
  Result first;
  Result series;
  int reached;
};
FrozenHeld TimeFrozenHeld(NOTIFYICONDATAA& data) {
  UniqueEvent freeze(::CreateEventA(nullptr, TRUE, FALSE, kFreezeEvent));
  UniqueEvent frozen(::CreateEventA(nullptr, TRUE, FALSE, kFrozenEvent));
  auto host = StartHost("host 1");
  ::Shell_NotifyIconA(NIM_MODIFY, &data);  // answered: held back
  ::SetEvent(freeze.get());
  ::WaitForSingleObject(frozen.get(), 10000);
  const int before = g_trayCalls;
  std::vector<double> times;
  for (int i = 0; i < kFrozenSeries; ++i) {
    std::snprintf(data.szTip, sizeof data.szTip, "frozen %d", i);
    const auto start = Clock::now();
    ::Shell_NotifyIconA(NIM_MODIFY, &data);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  const int reached = g_trayCalls - before;
  double total = 0;
  for (double t : times) total += t;
  return {Result{times[0], times[0]}, Result{total, total}, reached};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (argc >= 3 && mode == "host") return RunHost(std::atoi(argv[2]), false);
  if (argc >= 3 && mode == "pixelhost") return RunHost(std::atoi(argv[2]), false, true);
  if (argc >= 3 && mode == "list") return RunList(std::atoi(argv[2]) != 0);
  if (mode == "frozen") return RunHost(0, true);
  if (mode == "idle") return RunIdle();
  const int calls = argc >= 2 ? std::max(10, std::atoi(argv[1])) : 500;

  UniqueEvent trayReady(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
  UniqueEvent trayQuit(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::thread tray(RunTray, trayReady.get(), trayQuit.get());
  ::WaitForSingleObject(trayReady.get(), 10000);

  corvelle::win32::UniqueWindow owner(::CreateWindowExA(0, "STATIC", "bench_hook", WS_POPUP, 0, 0,
                                                        0, 0, nullptr, nullptr, nullptr, nullptr));
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;  // the 88-byte record the program itself uses
  data.hWnd = owner.get();
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_APP + 1;
  data.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
  std::snprintf(data.szTip, sizeof data.szTip, "bench");
  ::Shell_NotifyIconA(NIM_ADD, &data);

  TimeModifies(data, calls / 10 + 1);  // warm-up
  const Result off = TimeModifies(data, calls);
  const Result pass = TimeWithHost(data, calls, 0);
  const Result keep = TimeWithHost(data, calls, 1);
  const Result passPixels = TimeWithHost(data, calls, 0, true);
  const Result keepPixels = TimeWithHost(data, calls, 1, true);

  // A long process list: the idle processes end with their event.
  UniqueEvent idleQuit(::CreateEventA(nullptr, TRUE, FALSE, kIdleQuitEvent));
  std::vector<corvelle::win32::UniqueProcess> idle;
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  for (int i = 0; i < kIdleProcesses; ++i) {
    std::string commandLine = "\"" + std::string(exe) + "\" idle";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
      break;
    }
    corvelle::win32::UniqueThread thread(process.hThread);
    idle.emplace_back(process.hProcess);
  }
  const int addCalls = std::max(10, calls / 10);
  const Result uncached = TimeFirstAdds(data, addCalls, false);
  const Result cached = TimeFirstAdds(data, addCalls, true);
  ::SetEvent(idleQuit.get());
  for (const auto& process : idle) ::WaitForSingleObject(process.get(), 10000);

  // Last: after a time-out this process lets its calls pass for a while.
  const auto [frozenFirst, frozenSeries] = TimeFrozen(data);
  // The calls are asked about again once the period after that time-out is
  // over.
  ::Sleep(corvelle::HookPassPeriodMs + 500);
  const FrozenHeld held = TimeFrozenHeld(data);
  ::Shell_NotifyIconA(NIM_DELETE, &data);
  ::SetEvent(trayQuit.get());
  tray.join();

  // One BENCH line per case (group, case, median in microseconds) for
  // scripts/bench; the mean follows for readers.
  std::printf("bench_hook: %d NIM_MODIFY calls per case (cbSize %u)\n", calls,
              static_cast<unsigned>(data.cbSize));
  auto print = [&](const char* group, const char* name, const Result& result) {
    std::printf("BENCH %s %s %.1f mean_us=%.1f\n", group, name, result.medianUs, result.meanUs);
  };
  print("nim_modify", "hook_off", off);
  print("nim_modify", "hook_on_answer_0", pass);
  print("nim_modify", "hook_on_answer_1", keep);
  print("nim_modify", "pixels_asked_answer_0", passPixels);
  print("nim_modify", "pixels_asked_answer_1", keepPixels);
  std::printf("first_add: %zu idle processes, %d adds per case\n", idle.size(), addCalls);
  print("first_add", "process_list", uncached);
  print("first_add", "cached", cached);
  std::printf("frozen: the host stops pumping; %d calls in a row (the series: their total)\n",
              kFrozenSeries);
  print("frozen", "first_call", frozenFirst);
  print("frozen", "series_of_20", frozenSeries);
  std::printf("frozen_held: the host holds the icon back, then stops pumping; %d calls\n",
              kFrozenSeries);
  print("frozen_held", "first_call", held.first);
  std::printf("BENCH frozen_held series_of_20 %.1f reached_tray=%d/%d\n", held.series.medianUs,
              held.reached, kFrozenSeries);
  return 0;
}
