// load_client.exe (load_client64.exe in 64-bit trees): one busy program with
// an icon, for the load scenarios of the Wine suites and of bench_load.exe.
//
//   load_client.exe INDEX MIN_MS MAX_MS QUIT_EVENT READY_EVENT LOG
//
// Makes a hidden top-level window (so that it hears "TaskbarCreated", as
// every program's windows do), adds icon 1 with the tip "L<INDEX>.0", then
// changes the tip every MIN_MS to MAX_MS (at random) to "L<INDEX>.<n>" with
// n counting up, until the manual-reset event QUIT_EVENT is set. It adds the
// icon again at every "TaskbarCreated", as programs do. It sets the event
// "READY_EVENT.<INDEX>" after its first add. At the end it deletes its icon
// and writes LOG, one line per call it made:
//
//   add|modify <n> <start> <duration_us>
//
// <n> is the number in the call's tip, <start> the performance counter just
// before the call (the same clock in every process of the session), and
// <duration_us> how long Shell_NotifyIconA took. The log's first line is
// "window 0x<hwnd> frequency <counts per second>", written at the start. The
// window's title is the tip of the last call, so that another program can
// see how far the client has come.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

namespace {

struct Call {
  bool add;
  std::uint32_t number;
  std::int64_t start;
  std::int64_t durationUs;
};

std::int64_t Now() {
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

std::int64_t g_frequency = 1;
std::vector<Call> g_calls;
std::uint32_t g_index = 0;
std::uint32_t g_number = 0;
UINT g_taskbarCreated = 0;

void Notify(HWND window, DWORD message) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_TIP | (message == NIM_ADD ? NIF_ICON | NIF_MESSAGE : 0);
  data.uCallbackMessage = WM_APP + 1;
  data.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  std::snprintf(data.szTip, sizeof data.szTip, "L%u.%u", g_index, g_number);
  const std::int64_t start = Now();
  ::Shell_NotifyIconA(message, &data);
  const std::int64_t duration = (Now() - start) * 1000000 / g_frequency;
  if (message == NIM_DELETE) return;
  g_calls.push_back({message == NIM_ADD, g_number, start, duration});
  ::SetWindowTextA(window, data.szTip);
}

LRESULT CALLBACK ClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_taskbarCreated && g_taskbarCreated != 0) {
    Notify(window, NIM_ADD);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  g_index = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const int minMs = std::atoi(argv[2]);
  const int maxMs = std::max(minMs, std::atoi(argv[3]));
  const corvelle::win32::UniqueEvent quit(::OpenEventA(SYNCHRONIZE, FALSE, argv[4]));
  const std::string readyName = std::string(argv[5]) + "." + argv[1];
  const corvelle::win32::UniqueEvent ready(
      ::OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName.c_str()));
  if (!quit || !ready) return 3;
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  g_frequency = frequency.QuadPart;
  g_taskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");
  g_calls.reserve(1 << 16);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ClientProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "CorvelleLoadClient";
  ::RegisterClassA(&windowClass);
  const corvelle::win32::UniqueWindow window(
      ::CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "load client", WS_POPUP, 0, 0,
                        0, 0, nullptr, nullptr, windowClass.hInstance, nullptr));
  if (!window) return 4;

  FILE* log = std::fopen(argv[6], "wb");
  if (log == nullptr) return 5;
  std::fprintf(log, "window 0x%llx frequency %lld\n",
               static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window.get())),
               static_cast<long long>(g_frequency));
  std::fflush(log);

  Notify(window.get(), NIM_ADD);
  ::SetEvent(ready.get());

  std::mt19937 random(g_index * 7919u + ::GetCurrentProcessId());
  std::uniform_int_distribution<int> interval(minMs, maxMs);
  DWORD due = ::GetTickCount() + static_cast<DWORD>(interval(random));
  HANDLE quitHandle = quit.get();
  for (;;) {
    const auto left = static_cast<LONG>(due - ::GetTickCount());
    const DWORD woken = ::MsgWaitForMultipleObjects(
        1, &quitHandle, FALSE, left > 0 ? static_cast<DWORD>(left) : 0, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) break;
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    if (static_cast<LONG>(due - ::GetTickCount()) > 0) continue;
    ++g_number;
    Notify(window.get(), NIM_MODIFY);
    due = ::GetTickCount() + static_cast<DWORD>(interval(random));
  }
  Notify(window.get(), NIM_DELETE);

  for (const Call& call : g_calls) {
    std::fprintf(log, "%s %u %lld %lld\n", call.add ? "add" : "modify", call.number,
                 static_cast<long long>(call.start), static_cast<long long>(call.durationUs));
  }
  std::fclose(log);
  return 0;
}
