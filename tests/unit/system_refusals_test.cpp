// What the real system does and a happy fake would hide: threads that run in
// another order than they were started, a mutex that cannot be made, a
// foreground that is refused. Each case holds with the fake set to refuse.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/program.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/main_form_fixture.h"
#include "tray/notify_call_queue.h"
#include "tray/tray_icon.h"

namespace corvelle {
namespace {

using Steps = std::vector<std::string>;
using WorkerOrder = fake::FakeShell::WorkerOrder;

// The framework as the entry sees it, reduced to the steps it takes.
class StepsHost final : public IProgramHost {
 public:
  explicit StepsHost(fake::FakePlatform& fake) : fake_(fake) {}

  Steps steps;
  int errors = 0;

  void SetTitle(std::string_view) override {}
  void SetHelpFile(std::string_view) override {}
  void Initialize() override { steps.push_back("initialize"); }
  WindowHandle ApplicationWindow() override {
    steps.push_back("application window");
    if (window_ == 0) window_ = fake_.windows.AddWindow(1, "TApplication");
    return window_;
  }
  void CreateMainForm() override { steps.push_back("main form"); }
  void Run() override { steps.push_back("run"); }
  void Terminate() override { steps.push_back("terminate"); }
  void HandleException(std::exception_ptr) noexcept override { ++errors; }

 private:
  fake::FakePlatform& fake_;
  WindowHandle window_ = 0;
};

TEST(SystemRefusalsTest, TheProgramRunsWhenItsMutexCannotBeMade) {
  fake::FakePlatform fake;
  fake.kernel.mutexesRefused = true;
  StepsHost host(fake);
  EXPECT_EQ(RunProgram(fake, host, {}), 0);
  EXPECT_EQ(host.steps, (Steps{"initialize", "application window", "main form", "run"}));
  EXPECT_EQ(host.errors, 0);
  EXPECT_FALSE(fake.kernel.Exists(ProgramMutexName));
  EXPECT_EQ(fake.kernel.releasesNotOwned, 0) << "nothing to release";
}

// The mutex is made without taking it, so there is nothing to release: the
// system refuses a release by a thread that does not hold it.
TEST(SystemRefusalsTest, TheProgramReleasesNoMutexItDoesNotHold) {
  fake::FakePlatform fake;
  StepsHost host(fake);
  EXPECT_EQ(RunProgram(fake, host, {}), 0);
  EXPECT_EQ(fake.kernel.releasesNotOwned, 0);
}

TEST(SystemRefusalsTest, ARefusedForegroundLeavesTheWindowShownAndChangesNothingElse) {
  testing::MainFormHarness h;
  TfrmMain& form = h.Start();
  const WindowHandle other = h.fake.AddProgramWindow("EDITOR.EXE");
  h.fake.windows.Activate(other);
  form.pgctrlMain.SetActivePageIndex(1);
  h.fake.windows.foregroundRefused = true;

  // Shown, but left behind the window the user works in; the hot key pressed
  // again asks for the front again instead of hiding a window that is not.
  form.ToggleMainWindow();
  form.ToggleMainWindow();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(h.fake.windows.GetForegroundWindow(), other);
  EXPECT_EQ(h.fake.windows.foregroundRequests,
            (std::vector<WindowHandle>{form.Handle(), form.Handle()}));
  EXPECT_EQ(form.pgctrlMain.ActivePageIndex(), 1) << "the page stays";
  EXPECT_TRUE(h.errors.empty());

  // Granted the next time, the window is in front and the hot key hides it.
  h.fake.windows.foregroundRefused = false;
  form.ToggleMainWindow();
  EXPECT_EQ(h.fake.windows.GetForegroundWindow(), form.Handle());
  form.ToggleMainWindow();
  EXPECT_FALSE(form.Visible());
}

NotifyIconData IconData(std::uint32_t id) {
  NotifyIconData data;
  data.hWnd = 0x1234;
  data.uID = id;
  return data;
}

std::vector<std::uint32_t> Ids(const fake::FakeShell& shell) {
  std::vector<std::uint32_t> ids;
  for (const auto& call : shell.calls) ids.push_back(call.data.uID);
  return ids;
}

TEST(SystemRefusalsTest, QueuedCallsKeepTheirOrderWhicheverWorkerRunsFirst) {
  const std::vector<std::uint32_t> pushed{1, 2, 3, 4, 5};
  for (const WorkerOrder order : {WorkerOrder::kStarted, WorkerOrder::kLastFirst}) {
    SCOPED_TRACE(order == WorkerOrder::kStarted ? "as started" : "last first");
    fake::FakeShell shell;
    shell.workerOrder = order;
    NotifyCallQueue queue(shell);
    for (const std::uint32_t id : pushed) queue.Push(nim::NIM_DELETE, IconData(id));
    ASSERT_EQ(shell.PendingWorkers(), NotifyCallQueue::kMaxWorkers);
    shell.RunWorkers();
    EXPECT_EQ(Ids(shell), pushed);
    EXPECT_EQ(queue.Running(), 0u);
  }

  // The later worker alone drains the queue; the earlier one finds it empty
  // and gives its place back.
  fake::FakeShell shell;
  NotifyCallQueue queue(shell);
  for (const std::uint32_t id : pushed) queue.Push(nim::NIM_DELETE, IconData(id));
  ASSERT_TRUE(shell.RunWorker(1));
  EXPECT_EQ(Ids(shell), pushed);
  EXPECT_EQ(queue.Running(), 1u);
  ASSERT_TRUE(shell.RunWorker(0));
  EXPECT_EQ(Ids(shell), pushed);
  EXPECT_EQ(queue.Running(), 0u);
  EXPECT_FALSE(shell.RunWorker(0));
}

TEST(SystemRefusalsTest, AnIconsCallsReachTheAreaInTheOrderTheyWereMade) {
  fake::FakePlatform fake;
  fake.shell.workerOrder = WorkerOrder::kLastFirst;
  TShellNotifyIconTread::Create(fake, nim::NIM_ADD, IconData(7), 0);
  TShellNotifyIconTread::Create(fake, nim::NIM_DELETE, IconData(7), 0);
  fake.shell.RunWorkers();
  EXPECT_EQ(fake.shell.Messages(), (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_DELETE}));
}

// One step of an interleaving: a call queued (after a delay) or made
// directly, a worker picked to run, or time passing.
struct Step {
  enum Kind { kQueue, kDirect, kRunWorker, kAdvance } kind;
  std::uint32_t message = 0;
  std::uint32_t id = 0;
  std::uint32_t value = 0;  // the delay, the worker's index or the time
};
Step Queue(std::uint32_t message, std::uint32_t id, std::uint32_t delayMs = 0) {
  return {Step::kQueue, message, id, delayMs};
}
Step Direct(std::uint32_t message, std::uint32_t id) { return {Step::kDirect, message, id}; }
Step RunWorker(std::uint32_t index) { return {Step::kRunWorker, 0, 0, index}; }

using Logged = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // message, ID
constexpr std::uint32_t A = nim::NIM_ADD;
constexpr std::uint32_t M = nim::NIM_MODIFY;
constexpr std::uint32_t D = nim::NIM_DELETE;

struct Interleaving {
  const char* name;
  std::vector<Step> steps;
  WorkerOrder order;  // of the workers left when the steps are done
  Logged reached;
  std::vector<std::uint32_t> sleeps;
};

TEST(SystemRefusalsTest, InterleavingsKeepEachIconsOrder) {
  const std::vector<Interleaving> cases{
      {"an add and its delete, newest worker first",
       {Queue(A, 7), Queue(D, 7)},
       WorkerOrder::kLastFirst,
       {{A, 7}, {D, 7}},
       {}},
      {"the later worker picked first",
       {Queue(A, 7), Queue(D, 7), RunWorker(1)},
       WorkerOrder::kStarted,
       {{A, 7}, {D, 7}},
       {}},
      {"hide, show and modify of one icon",
       {Queue(D, 1), Queue(A, 1), Queue(M, 1)},
       WorkerOrder::kLastFirst,
       {{D, 1}, {A, 1}, {M, 1}},
       {}},
      {"two icons take turns",
       {Queue(A, 1), Queue(A, 2), Queue(M, 1), Queue(D, 2)},
       WorkerOrder::kLastFirst,
       {{A, 1}, {A, 2}, {M, 1}, {D, 2}},
       {}},
      {"a delayed add lets another icon's call go first",
       {Queue(A, 1, 300), Queue(M, 2)},
       WorkerOrder::kStarted,
       {{M, 2}, {A, 1}},
       {300}},
      {"a delayed add holds its own icon's later calls back",
       {Queue(A, 1, 300), Queue(D, 1)},
       WorkerOrder::kLastFirst,
       {{A, 1}, {D, 1}},
       {300}},
      {"a delay already waited out is not waited again",
       {Queue(A, 1, 300), {Step::kAdvance, 0, 0, 300}, Queue(D, 1)},
       WorkerOrder::kStarted,
       {{A, 1}, {D, 1}},
       {}},
      {"a direct call makes its icon's queued calls first",
       {Queue(A, 1), Queue(M, 2), Direct(D, 1)},
       WorkerOrder::kLastFirst,
       {{A, 1}, {D, 1}, {M, 2}},
       {}},
      {"a direct call does not wait for other icons",
       {Queue(A, 1), Direct(A, 2)},
       WorkerOrder::kStarted,
       {{A, 2}, {A, 1}},
       {}},
      {"calls queued after a direct call come after it",
       {Queue(A, 1), Direct(D, 1), Queue(A, 1), RunWorker(1)},
       WorkerOrder::kStarted,
       {{A, 1}, {D, 1}, {A, 1}},
       {}},
  };
  for (const Interleaving& c : cases) {
    SCOPED_TRACE(c.name);
    fake::FakePlatform fake;
    fake.shell.workerOrder = c.order;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kQueue:
          TShellNotifyIconTread::Create(fake, step.message, IconData(step.id), step.value);
          break;
        case Step::kDirect:
          NotifyCallQueue::Of(fake).CallNow(step.message, IconData(step.id));
          break;
        case Step::kRunWorker: ASSERT_TRUE(fake.shell.RunWorker(step.value)); break;
        case Step::kAdvance: fake.timers.Advance(step.value); break;
      }
    }
    fake.shell.RunWorkers();
    Logged reached;
    for (const auto& call : fake.shell.calls) reached.emplace_back(call.message, call.data.uID);
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(fake.timers.sleeps, c.sleeps);
    EXPECT_LE(NotifyCallQueue::Of(fake).Running(), 0u);
    EXPECT_EQ(NotifyCallQueue::Of(fake).Queued(), 0u);
  }
}

// A worker's call can wait for its report to be answered on the thread that
// makes a direct call for the same icon: that call's wait answers it.
TEST(SystemRefusalsTest, ADirectCallAnswersWhatItsIconsWorkerWaitsFor) {
  fake::FakePlatform fake;
  fake.shell.threaded = true;
  std::mutex mutex;
  std::condition_variable changed;
  bool reporting = false;
  bool answered = false;
  const std::thread::id self = std::this_thread::get_id();
  fake.shell.interceptor = [&](std::uint32_t, const NotifyIconData&) {
    if (std::this_thread::get_id() == self) return false;
    std::unique_lock lock(mutex);
    reporting = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return answered; });
    return false;
  };
  fake.windows.sentWhileWaiting = [&] {
    std::lock_guard lock(mutex);
    if (reporting) answered = true;
    changed.notify_all();
  };
  TShellNotifyIconTread::Create(fake, A, IconData(1), 0);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return reporting; });
  }
  NotifyCallQueue::Of(fake).CallNow(D, IconData(1));
  fake.shell.JoinWorkers();
  EXPECT_TRUE(answered);
  Logged reached;
  for (const auto& call : fake.shell.calls) reached.emplace_back(call.message, call.data.uID);
  EXPECT_EQ(reached, (Logged{{A, 1}, {D, 1}}));
}

// Icons that share one message window, so that an icon destroyed and made
// again for the same ID is the same icon to the notification area.
class SharedWindowIcon final : public TQvtrayIcon {
 public:
  SharedWindowIcon(Platform& platform, std::uint32_t id, std::shared_ptr<IMessageWindow> window)
      : TQvtrayIcon(platform, "tip", 0x10 + id, 0, id, std::move(window)) {
    UseThread = true;
  }
};

// Random shows, hides, modifies and deletes over a few icons, some made
// directly, with workers run at random moments in a random order (or on
// real threads): the area always ends as the last command left each icon.
void PlayRandomSequences(bool threaded, std::uint32_t sequences) {
  constexpr std::size_t kIcons = 4;
  constexpr int kSteps = 24;
  for (std::uint32_t seed = 1; seed <= sequences; ++seed) {
    fake::FakePlatform fake;
    fake.shell.threaded = threaded;
    fake.shell.workerOrder = WorkerOrder::kRandom;
    fake.shell.SeedWorkerOrder(seed);
    std::mt19937 random(seed);
    const auto pick = [&](std::uint32_t below) {
      return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random);
    };
    std::shared_ptr<IMessageWindow> window =
        fake.windows.CreateMessageWindow([](std::uint32_t, WParam, LParam) { return LResult{0}; });
    std::array<std::unique_ptr<SharedWindowIcon>, kIcons> icons;
    std::string played;
    for (int step = 0; step < kSteps; ++step) {
      const std::uint32_t id = pick(kIcons);
      auto& icon = icons[id];
      if (!icon) icon = std::make_unique<SharedWindowIcon>(fake, id, window);
      // Direct calls are rarer, as they are in the program.
      icon->UseThread = pick(6) != 0;
      const char direct = icon->UseThread ? ' ' : '!';
      switch (pick(5)) {
        case 0:
          icon->ShowIcon();
          played += std::string("show") + direct + std::to_string(id) + " ";
          break;
        case 1:
          icon->HideIcon();
          played += std::string("hide") + direct + std::to_string(id) + " ";
          break;
        case 2:
          icon->SetTip("t" + std::to_string(step));
          played += std::string("tip") + direct + std::to_string(id) + " ";
          break;
        case 3:
          icon.reset();
          played += std::string("delete") + direct + std::to_string(id) + " ";
          break;
        default:
          fake.shell.RunOneWorker();
          played += "run ";
          break;
      }
      if (icon) icon->UseThread = true;
    }
    std::map<fake::FakeShell::AreaKey, std::string> expected;
    for (const auto& icon : icons) {
      if (icon && icon->Added) expected[{window->Handle(), icon->IconID}] = icon->Tip;
    }
    fake.shell.RunWorkers();
    fake.shell.JoinWorkers();
    std::map<fake::FakeShell::AreaKey, std::string> area;
    for (const auto& [key, data] : fake.shell.Area()) area[key] = data.Tip();
    ASSERT_EQ(area, expected) << "seed " << seed << ": " << played;
    for (auto& icon : icons) {
      if (icon) icon->UseThread = false;  // the last removes, made directly
    }
  }
}

TEST(SystemRefusalsTest, RandomSequencesEndAsTheirLastCommands) {
  PlayRandomSequences(false, 3000);
}

TEST(SystemRefusalsTest, RandomSequencesOnRealThreadsEndAsTheirLastCommands) {
  PlayRandomSequences(true, 300);
}

}  // namespace
}  // namespace corvelle
