// bench_hook.exe: what the hook adds to one Shell_NotifyIconA NIM_MODIFY.
//
//   bench_hook.exe [CALLS]        measures, printing one BENCH line per case
//   bench_hook.exe host ANSWER    (started by the above) the answering program
//
// The three cases run in one process, one after the other: the hook off; on, with a host program
// that answers 0 (the call goes on to the notification area); and on, with a host that answers 1
// (the call is kept). Each case is reported as the median (and mean) time of one call, as
//   BENCH nim_modify <case> <median_us> mean_us=<mean>
// which scripts/bench reads; its ratios are to the first case, the hook off.
//
// The notification area is a stand-in on a thread of this program that
// answers at once (a top-level "Shell_TrayWnd" is where the shell sends every
// call under Wine): Wine's own taskbar takes milliseconds per call, varying
// far more than the hook's whole cost, and would drown what is measured.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/hook_link.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
using corvelle::win32::UniqueEvent;
using corvelle::win32::UniqueHandle;

constexpr char kReadyEvent[] = "corvelle.bench_hook.ready";
constexpr char kQuitEvent[] = "corvelle.bench_hook.quit";
constexpr UINT kIconId = 1;

void Pump() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
}

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return TRUE;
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

// The answering program: the real link, and a window that answers every
// report with `answer` at once.
int RunHost(int answer) {
  corvelle::win32::Win32Platform win;
  auto window = win.platform().windows.CreateMessageWindow(
      [answer](std::uint32_t message, corvelle::WParam, corvelle::LParam) -> corvelle::LResult {
        return message == WM_COPYDATA ? answer : 0;
      });
  corvelle::HookLink link(win, [] {});
  link.LoadHookLibrary(window->Handle());
  UniqueEvent ready(::OpenEventA(EVENT_MODIFY_STATE, FALSE, kReadyEvent));
  UniqueEvent quit(::OpenEventA(SYNCHRONIZE, FALSE, kQuitEvent));
  if (!ready || !quit) return 2;
  ::SetEvent(ready.get());
  HANDLE waitFor = quit.get();
  while (::MsgWaitForMultipleObjects(1, &waitFor, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    Pump();
  }
  link.UnloadHookLibrary();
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

// Starts the host answering `answer`, waits until this process reports
// through the hook, times the calls, then lets the host go.
Result TimeWithHost(NOTIFYICONDATAA& data, int calls, int answer) {
  UniqueEvent ready(::CreateEventA(nullptr, FALSE, FALSE, kReadyEvent));
  UniqueEvent quit(::CreateEventA(nullptr, TRUE, FALSE, kQuitEvent));
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string commandLine = "\"" + std::string(exe) + "\" host " + std::to_string(answer);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "cannot start the host\n");
    std::exit(1);
  }
  corvelle::win32::UniqueProcess host(process.hProcess);
  corvelle::win32::UniqueThread hostThread(process.hThread);
  HANDLE waitFor = ready.get();
  while (::MsgWaitForMultipleObjects(1, &waitFor, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    Pump();
  }
  // The library arrives here with the host's wake-up message; take it.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (::GetModuleHandleA(corvelle::HookLibraryName) == nullptr && Clock::now() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  if (::GetModuleHandleA(corvelle::HookLibraryName) == nullptr) {
    std::fprintf(stderr, "the hook library never arrived\n");
    std::exit(1);
  }
  TimeModifies(data, calls / 10 + 1);  // warm-up
  const Result result = TimeModifies(data, calls);
  ::SetEvent(quit.get());
  ::WaitForSingleObject(host.get(), 10000);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "host") return RunHost(std::atoi(argv[2]));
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
  ::Shell_NotifyIconA(NIM_DELETE, &data);
  ::SetEvent(trayQuit.get());
  tray.join();

  // One BENCH line per case (group, case, median in microseconds) for
  // scripts/bench; the mean follows for readers.
  std::printf("bench_hook: %d NIM_MODIFY calls per case (cbSize %u)\n", calls,
              static_cast<unsigned>(data.cbSize));
  auto print = [&](const char* name, const Result& result) {
    std::printf("BENCH nim_modify %s %.1f mean_us=%.1f\n", name, result.medianUs, result.meanUs);
  };
  print("hook_off", off);
  print("hook_on_answer_0", pass);
  print("hook_on_answer_1", keep);
  return 0;
}
