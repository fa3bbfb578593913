// bench_forge.exe: how corvelle.exe answers reports that no hook sent.
//
//   bench_forge.exe [ADDS]      (default 2000)
//
// Starts corvelle.exe and plays a forger at its report window (the window
// the shared block names), as any program on the desktop can:
// - a real report's round trip first (a modify of a pair the list does not
//   hold, which the list answers at once): the baseline of the group;
// - malformed reports (a block of 3 bytes);
// - ADDS adds of distinct IDs naming a window of this program whose thread
//   does not fetch messages, then as many modifies of them;
// - adds naming no window at all.
// Each report's answer time is measured; the median and the longest of
// each kind are printed. Then corvelle.exe's memory before the burst, after
// it, after the forger's window has gone and a sweep has run, and after a
// second round of the same.
//
// corvelle.exe and Razido.dll must be beside this program.

#include "platform/win32/win32_api.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win32/bench_support.h"
#include "platform/notify_records.h"
#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/hook_block.h"

namespace {

using corvelle::bench::Beside;
using corvelle::bench::Fail;
using corvelle::bench::WaitPumping;
using Clock = std::chrono::steady_clock;
using corvelle::TrayNotifyRecord;
using corvelle::win32::UniqueEvent;
using corvelle::win32::UniqueProcess;
using corvelle::win32::UniqueThread;

// A window on a thread of its own that never fetches a message after
// making it, until told to end.
class StillWindow {
 public:
  StillWindow()
      : ready_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        end_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    thread_.reset(::CreateThread(nullptr, 0, &StillWindow::Run, this, 0, nullptr));
    if (!thread_ || ::WaitForSingleObject(ready_.get(), 10000) != WAIT_OBJECT_0) {
      Fail("no window of the forger");
    }
  }
  ~StillWindow() { End(); }
  HWND Handle() const { return window_; }
  // Destroys the window and ends its thread.
  void End() {
    if (!thread_) return;
    ::SetEvent(end_.get());
    ::WaitForSingleObject(thread_.get(), 10000);
    thread_.reset();
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* still = static_cast<StillWindow*>(self);
    still->window_ = ::CreateWindowExA(0, "STATIC", "forger", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr);
    ::SetEvent(still->ready_.get());
    ::WaitForSingleObject(still->end_.get(), INFINITE);
    ::DestroyWindow(still->window_);
    return 0;
  }

  UniqueEvent ready_;
  UniqueEvent end_;
  UniqueThread thread_;
  HWND window_ = nullptr;
};

struct Timing {
  std::vector<double> us;
  double Median() {
    std::sort(us.begin(), us.end());
    return us.empty() ? 0 : us[us.size() / 2];
  }
  double Longest() const { return us.empty() ? 0 : *std::max_element(us.begin(), us.end()); }
};

int unanswered = 0;

// One report as the hook sends it; its answer time in microseconds.
double Report(HWND list, const void* data, DWORD size) {
  COPYDATASTRUCT copy{};
  copy.dwData = 0;
  copy.cbData = size;
  copy.lpData = const_cast<void*>(data);
  DWORD_PTR answer = 0;
  const auto begin = Clock::now();
  if (!::SendMessageTimeoutA(list, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000, &answer)) {
    ++unanswered;
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
}

TrayNotifyRecord Record(std::uint32_t message, HWND owner, std::int32_t id) {
  TrayNotifyRecord record;
  record.NotifyMessage = message;
  record.cbSize = 88;
  record.hWnd = corvelle::win32::ToNumber(owner);
  record.uID = id;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = WM_APP + 1;
  record.hIcon = corvelle::win32::FromHicon(::LoadIconA(nullptr, IDI_APPLICATION));
  std::u16string(u"forged").copy(record.szTip, 63);
  return record;
}

double WorkingSetKiB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) Fail("no memory counters");
  return counters.WorkingSetSize / 1024.0;
}

double PrivateKiB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) Fail("no memory counters");
  return counters.PagefileUsage / 1024.0;
}

void Print(const char* group, const char* name, double us) {
  std::printf("BENCH %s %s %.1f\n", group, name, us);
}

}  // namespace

int main(int argc, char** argv) {
  const int adds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

  UniqueEvent started(::CreateEventA(nullptr, TRUE, FALSE, corvelle::StartedEventName));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string line = "\"" + Beside("corvelle.exe") + "\"";
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    Fail("cannot start corvelle.exe");
  }
  const UniqueProcess corvelle(info.hProcess);
  const UniqueThread corvelleThread(info.hThread);
  if (!WaitPumping(started.get(), 30000)) Fail("corvelle.exe did not finish its set-up");
  const HWND list = corvelle::win32::HookReportWindow();
  if (list == nullptr) Fail("no report window");
  ::Sleep(2000);  // let the start's broadcast and its answers settle
  const double workingSetBefore = WorkingSetKiB(corvelle.get());
  const double privateBefore = PrivateKiB(corvelle.get());

  Timing real;
  Timing malformed;
  Timing forgedAdd;
  Timing forgedModify;
  Timing noWindow;
  double workingSetBurst = 0;
  double privateBurst = 0;
  double workingSetSwept[2] = {};
  double privateSwept[2] = {};
  // Two rounds: what the second leaves beyond the first is kept by the
  // program; what both leave alike is the heap's high-water mark.
  for (int round = 0; round < 2; ++round) {
    StillWindow forger;
    // A real report's round trip: a modify of a pair the list does not hold.
    for (int i = 0; i < 200; ++i) {
      const TrayNotifyRecord record = Record(NIM_MODIFY, forger.Handle(), -1 - i);
      real.us.push_back(Report(list, &record, sizeof record));
    }
    const char bad[3] = {1, 2, 3};
    for (int i = 1; i <= adds; ++i) {
      const TrayNotifyRecord add = Record(NIM_ADD, forger.Handle(), i);
      forgedAdd.us.push_back(Report(list, &add, sizeof add));
      if (i % 10 == 0) malformed.us.push_back(Report(list, bad, sizeof bad));
    }
    for (int i = 1; i <= adds; ++i) {
      const TrayNotifyRecord modify = Record(NIM_MODIFY, forger.Handle(), i);
      forgedModify.us.push_back(Report(list, &modify, sizeof modify));
    }
    for (int i = 1; i <= 200; ++i) {
      // Handles that name no window: odd numbers are never window handles.
      const TrayNotifyRecord add = Record(NIM_ADD, reinterpret_cast<HWND>(0x7F0001 + 2 * i), i);
      noWindow.us.push_back(Report(list, &add, sizeof add));
    }
    if (round == 0) {
      workingSetBurst = WorkingSetKiB(corvelle.get());
      privateBurst = PrivateKiB(corvelle.get());
    }
    forger.End();
    // The sweep runs every 5 s; give it two chances and the deletes it
    // queues time to be made.
    ::Sleep(12000);
    workingSetSwept[round] = WorkingSetKiB(corvelle.get());
    privateSwept[round] = PrivateKiB(corvelle.get());
  }

  std::printf("reports: real round trip %.0f us; malformed median %.0f us, longest %.0f us\n",
              real.Median(), malformed.Median(), malformed.Longest());
  std::printf("forged adds naming a still window (%d): median %.0f us, longest %.0f us\n", adds,
              forgedAdd.Median(), forgedAdd.Longest());
  std::printf("forged modifies of them: median %.0f us, longest %.0f us\n", forgedModify.Median(),
              forgedModify.Longest());
  std::printf("forged adds naming no window: median %.0f us, longest %.0f us\n", noWindow.Median(),
              noWindow.Longest());
  std::printf("reports left unanswered: %d\n", unanswered);
  std::printf(
      "working set %.0f KiB, after the burst %.0f KiB, after the sweep %.0f KiB, after a "
      "second round %.0f KiB\n",
      workingSetBefore, workingSetBurst, workingSetSwept[0], workingSetSwept[1]);
  std::printf(
      "private bytes %.0f KiB, after the burst %.0f KiB, after the sweep %.0f KiB, after a "
      "second round %.0f KiB\n",
      privateBefore, privateBurst, privateSwept[0], privateSwept[1]);
  Print("forged_report", "real_round_trip", real.Median());
  Print("forged_report", "malformed", malformed.Median());
  Print("forged_report", "malformed_longest", malformed.Longest());
  Print("forged_report", "add_still_window", forgedAdd.Median());
  Print("forged_report", "add_still_window_longest", forgedAdd.Longest());
  Print("forged_report", "modify_still_window", forgedModify.Median());
  Print("forged_report", "add_no_window", noWindow.Median());
  Print("forged_working_set_KiB", "before", workingSetBefore);
  Print("forged_working_set_KiB", "after_burst", workingSetBurst);
  Print("forged_working_set_KiB", "after_sweep", workingSetSwept[0]);
  Print("forged_working_set_KiB", "after_second_round", workingSetSwept[1]);
  Print("forged_private_KiB", "before", privateBefore);
  Print("forged_private_KiB", "after_burst", privateBurst);
  Print("forged_private_KiB", "after_sweep", privateSwept[0]);
  Print("forged_private_KiB", "after_second_round", privateSwept[1]);

  const HWND main = ::FindWindowA("CorvelleForm", "Corvelle");
  if (main != nullptr) ::PostMessageA(main, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(corvelle.get(), 15000) != WAIT_OBJECT_0) {
    ::TerminateProcess(corvelle.get(), 1);
  }
  return 0;
}
