// Cost of answering one notify record: a modify of a captured icon (what an
// animated icon sends tens of times a second, each caller waiting for the
// answer) and a repeated add of a known pair, with 10, 100 and 1000 icons
// captured.
//
// The platform here answers every call at once, so the figures are the
// intake's own cost; the counters give the platform calls made per record
// (the real CopyIcon/DestroyIcon that a changed icon needs come on top).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kProcesses = 16;
constexpr WindowHandle kFirstOwner = 0x20000;
constexpr std::uint32_t kOwnProcess = 1;
constexpr std::uint32_t kOwnIconID = 6454667;

class NullMessageWindow final : public IMessageWindow {
 public:
  explicit NullMessageWindow(WindowHandle handle) : handle_(handle) {}
  WindowHandle Handle() const override { return handle_; }

 private:
  WindowHandle handle_;
};

// Every owner window lives; its process is its handle's low bits.
class InstantWindows final : public IWindows {
 public:
  std::uint64_t calls = 0;

  std::unique_ptr<IMessageWindow> CreateMessageWindow(MessageHandler) override {
    ++calls;
    return std::make_unique<NullMessageWindow>(nextWindow_++);
  }
  LResult DefWindowProc(WindowHandle, std::uint32_t, WParam, LParam) override { return ++calls, 0; }
  bool PostMessage(WindowHandle, std::uint32_t, WParam, LParam) override { return ++calls, true; }
  LResult SendMessage(WindowHandle, std::uint32_t, WParam, LParam) override { return ++calls, 0; }
  std::optional<LResult> SendMessageTimeout(WindowHandle, std::uint32_t, WParam, LParam,
                                            std::uint32_t) override {
    return ++calls, 0;
  }
  std::uint32_t RegisterWindowMessage(std::string_view) override { return ++calls, 0xC000; }
  bool IsWindow(WindowHandle window) override { return ++calls, window >= kFirstOwner; }
  // The owners belong to kProcesses programs; the list's own message
  // windows, made below kFirstOwner, to this one.
  std::uint32_t GetWindowThreadProcessId(WindowHandle window) override {
    ++calls;
    return window >= kFirstOwner ? 100 + window % kProcesses : kOwnProcess;
  }
  WindowHandle GetWindow(WindowHandle, std::uint32_t) override { return ++calls, 0; }
  std::string GetClassName(WindowHandle, std::size_t) override { return ++calls, "OwnerWnd"; }
  std::string GetWindowText(WindowHandle) override { return ++calls, std::string(); }
  std::uint32_t GetClassLong(WindowHandle, std::int32_t) override { return ++calls, 0; }
  std::int32_t GetWindowLong(WindowHandle, std::int32_t) override { return ++calls, 0; }
  std::int32_t SetWindowLong(WindowHandle, std::int32_t, std::int32_t) override {
    return ++calls, 0;
  }
  bool RedrawWindow(WindowHandle, std::uint32_t) override { return ++calls, true; }
  WindowHandle GetForegroundWindow() override { return ++calls, 0; }
  bool SetForegroundWindow(WindowHandle) override { return ++calls, true; }
  bool BringWindowToTop(WindowHandle) override { return ++calls, true; }
  bool ShowWindow(WindowHandle, int) override { return ++calls, true; }
  bool ShowWindowAsync(WindowHandle, int) override { return ++calls, true; }
  bool BringWindowToTopAsync(WindowHandle) override { return ++calls, true; }
  void AnswerSentMessages() override { ++calls; }
  WindowHandle FindWindow(std::string_view, std::string_view) override { return ++calls, 0; }
  std::vector<WindowHandle> EnumWindows() override { return ++calls, std::vector<WindowHandle>{}; }
  bool HasLayeredWindowAttributes() override { return ++calls, true; }
  bool SetLayeredWindowAttributes(WindowHandle, ColorRef, std::uint8_t, std::uint32_t) override {
    return ++calls, true;
  }
  IconHandle CopyIcon(IconHandle icon) override { return ++calls, icon == 0 ? 0 : icon + 1; }
  void DestroyIcon(IconHandle) override { ++calls; }

 private:
  WindowHandle nextWindow_ = 0x10000;
};

// The fake's locale, with the process list counted.
class CountingSystem final : public ISystem {
 public:
  std::uint64_t processListCalls = 0;
  fake::FakeSystem inner;

  CountingSystem() {
    for (std::uint32_t i = 0; i < kProcesses; ++i) {
      inner.AddProcess(100 + i, "C:\\Programs\\APP" + std::to_string(i) + ".EXE");
    }
  }
  std::optional<std::uint32_t> GetVersionPlatformId() override {
    return inner.GetVersionPlatformId();
  }
  std::optional<std::vector<ProcessEntry>> GetProcessList() override {
    ++processListCalls;
    return inner.GetProcessList();
  }
  std::string AnsiUpper(std::string_view text) override { return inner.AnsiUpper(text); }
  std::string AnsiLower(std::string_view text) override { return inner.AnsiLower(text); }
  bool AnsiSameText(std::string_view a, std::string_view b) override {
    return inner.AnsiSameText(a, b);
  }
  std::string WideToAnsi(std::u16string_view text) override { return inner.WideToAnsi(text); }
  char DecimalSeparator() override { return '.'; }
  std::string GetShortPathName(std::string_view path) override { return std::string(path); }
  std::string ExecutablePath() override { return "C:\\Corvelle\\corvelle.exe"; }
  int GetSystemMetrics(int index) override { return inner.GetSystemMetrics(index); }
};

TrayNotifyRecord Record(std::uint32_t message, WindowHandle wnd, std::int32_t id, IconHandle icon) {
  return fake::MakeNotifyRecord(message, wnd, id, icon, u"Downloading: 42% done");
}

// A running list with `count` captured icons of kProcesses programs, as the
// main window sets it up.
struct Intake {
  InstantWindows windows;
  fake::FakeShell shell;
  fake::FakeTimers timers;
  CountingSystem system;
  fake::FakeRegistry registry;
  fake::FakeFiles files;
  fake::FakeKernelObjects kernel;
  fake::FakeModules modules;
  fake::FakeHotKeys hotKeys;
  fake::FakeDialogs dialogs;
  Platform platform{windows, shell,  timers,  system,  registry,
                    files,   kernel, modules, hotKeys, dialogs};
  TQvOwnedTrayIconListEx list{platform};
  std::vector<WindowHandle> owners;
  int changes = 0;

  explicit Intake(int count) {
    list.ExcludeIcon.ExeName = system.ExecutablePath();
    list.ExcludeIcon.IconID = kOwnIconID;
    list.AutoSort = true;
    list.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList&, int, TQvOwnedTrayIconOper) {
      ++changes;
    };
    for (int i = 0; i < count; ++i) {
      const WindowHandle owner = kFirstOwner + static_cast<WindowHandle>(i);
      owners.push_back(owner);
      list.HandleNotification(Record(nim::NIM_ADD, owner, i % 3, 0x50000));
    }
    shell.RunWorkers();
  }
};

void Report(benchmark::State& state, const Intake& intake, std::uint64_t windowCalls,
            std::uint64_t processListCalls) {
  const auto records = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["window_calls"] =
      static_cast<double>(intake.windows.calls - windowCalls) / records;
  state.counters["process_lists"] =
      static_cast<double>(intake.system.processListCalls - processListCalls) / records;
}

// An animated icon: each modify carries a new icon handle and a new tip;
// the icons take turns, so the search crosses half the list on average.
void BM_ModifyCapturedIcon(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Intake intake(count);
  std::vector<TrayNotifyRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(Record(nim::NIM_MODIFY, intake.owners[i], i % 3, 0x60000));
  }
  const std::uint64_t windowCalls = intake.windows.calls;
  const std::uint64_t processListCalls = intake.system.processListCalls;
  std::size_t next = 0;
  IconHandle frame = 0x60000;
  for (auto _ : state) {
    TrayNotifyRecord& record = records[next];
    record.hIcon = (frame += 4);
    benchmark::DoNotOptimize(intake.list.HandleNotification(record));
    if (++next == records.size()) next = 0;
  }
  Report(state, intake, windowCalls, processListCalls);
  if (intake.list.Count() != count || intake.changes == 0) state.SkipWithError("records lost");
}

// The owner adds an icon it has added before (as many do on a timer): held back.
void BM_AddKnownPair(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Intake intake(count);
  std::vector<TrayNotifyRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(Record(nim::NIM_ADD, intake.owners[i], i % 3, 0x50000));
  }
  const std::uint64_t windowCalls = intake.windows.calls;
  const std::uint64_t processListCalls = intake.system.processListCalls;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(intake.list.HandleNotification(records[next]));
    if (++next == records.size()) next = 0;
  }
  Report(state, intake, windowCalls, processListCalls);
  if (intake.list.Count() != count) state.SkipWithError("records lost");
}

// The same, but every icon's ID is the program's own: the owner's executable
// must be named (a walk of the process list) before the pair is looked for.
// Every other ID is spared this by testing the ID first.
void BM_AddKnownPairWithTheOwnIconsID(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Intake intake(count);
  intake.list.ExcludeIcon.IconID = 0;  // the first of the three IDs the icons use
  std::vector<TrayNotifyRecord> records;
  for (int i = 0; i < count; i += 3) {
    records.push_back(Record(nim::NIM_ADD, intake.owners[i], 0, 0x50000));
  }
  const std::uint64_t windowCalls = intake.windows.calls;
  const std::uint64_t processListCalls = intake.system.processListCalls;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(intake.list.HandleNotification(records[next]));
    if (++next == records.size()) next = 0;
  }
  Report(state, intake, windowCalls, processListCalls);
}

BENCHMARK(BM_ModifyCapturedIcon)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_AddKnownPair)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_AddKnownPairWithTheOwnIconsID)->Arg(100);

}  // namespace
}  // namespace corvelle
