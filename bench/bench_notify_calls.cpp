// What a notify-icon call costs the window thread: eight icons each shown,
// given a new tip and hidden, made directly (the first case, the base of the
// ratio) and handed to workers on real threads. The window thread's part is
// timed; the workers' calls are waited for outside the timing.
//
// The counter `reordered` counts the calls per iteration that reached the
// shell against the icon's state (a modify or remove of an icon that is
// not there, an add of one that is): calls that overtook an earlier call
// for the same icon.

#include <benchmark/benchmark.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "tests/unit/fakes/fake_platform.h"
#include "tray/tray_icon.h"

namespace corvelle {
namespace {

constexpr int kIcons = 8;
constexpr int kCallsPerIcon = 3;

// A shell that starts a real thread per worker, as the system's does, and
// keeps the notification area's state to see calls out of order.
class ThreadShell final : public IShell {
 public:
  bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) override {
    std::lock_guard lock(mutex_);
    bool& shown = area_[{data.hWnd, data.uID}];
    const bool fits = message == nim::NIM_ADD ? !shown : shown;
    if (!fits) ++reordered_;
    if (message == nim::NIM_ADD) shown = true;
    if (message == nim::NIM_DELETE) shown = false;
    ++made_;
    madeChanged_.notify_all();
    return fits;
  }
  bool SetNotifyVersion(WindowHandle, std::uint32_t, std::uint32_t) override { return true; }
  void StartWorker(std::function<void()> work) override {
    std::thread([work = std::move(work)] {
      try {
        work();
      } catch (...) {
        // as the system's shell: a worker's outcome is never observed
      }
    }).detach();
  }
  bool ShellExecute(WindowHandle, std::string_view, std::string_view, std::string_view,
                    std::string_view, int) override {
    return true;
  }

  // Waits until `count` calls in all have been made; the reorderings met.
  std::uint64_t WaitFor(std::uint64_t count) {
    std::unique_lock lock(mutex_);
    madeChanged_.wait(lock, [&] { return made_ >= count; });
    const std::uint64_t reordered = reordered_;
    reordered_ = 0;
    area_.clear();
    return reordered;
  }

 private:
  std::mutex mutex_;
  std::condition_variable madeChanged_;
  std::map<std::pair<WindowHandle, std::uint32_t>, bool> area_;
  std::uint64_t made_ = 0;
  std::uint64_t reordered_ = 0;
};

// Detached workers may still be ending when the program's statics go: the
// shell is never destroyed.
ThreadShell& Shell() {
  static auto* shell = new ThreadShell;
  return *shell;
}

void PlayIconCalls(benchmark::State& state, bool useThread) {
  fake::FakePlatform fake;
  ThreadShell& shell = Shell();
  shell.WaitFor(0);
  Platform platform{fake.windows, shell,       fake.timers,  fake.system,  fake.registry,
                    fake.files,   fake.kernel, fake.modules, fake.hotKeys, fake.dialogs};
  std::array<std::unique_ptr<TQvtrayIcon>, kIcons> icons;
  for (int i = 0; i < kIcons; ++i) {
    icons[i] = std::make_unique<TQvtrayIcon>(platform, "tip", 0x100, 0, i + 1);
    icons[i]->UseThread = useThread;
  }
  std::uint64_t made = 0;
  std::uint64_t reordered = 0;
  // Calls already made before this case (earlier cases share the shell).
  static std::uint64_t before = 0;
  for (auto _ : state) {
    for (auto& icon : icons) {
      icon->ShowIcon();
      icon->SetTip("busy");
      icon->HideIcon();
    }
    state.PauseTiming();
    made += kIcons * kCallsPerIcon;
    reordered += shell.WaitFor(before + made);
    state.ResumeTiming();
  }
  before += made;
  state.SetItemsProcessed(state.iterations() * kIcons * kCallsPerIcon);
  state.counters["reordered"] = static_cast<double>(reordered) /
                                static_cast<double>(state.iterations() ? state.iterations() : 1);
}

void BM_IconCalls_Direct(benchmark::State& state) { PlayIconCalls(state, false); }
void BM_IconCalls_Workers(benchmark::State& state) { PlayIconCalls(state, true); }

BENCHMARK(BM_IconCalls_Direct)->Name("IconCalls/Direct")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconCalls_Workers)->Name("IconCalls/Workers")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvelle
