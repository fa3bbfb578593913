// What the real system does and a happy fake would hide: threads that run in
// another order than they were started, a mutex that cannot be made, a
// foreground that is refused. Each case holds with the fake set to refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>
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

// Disabled: one worker per call keeps no order between calls; an add and the
// delete right after it can reach the area the other way round.
TEST(SystemRefusalsTest, DISABLED_AnIconsCallsReachTheAreaInTheOrderTheyWereMade) {
  fake::FakePlatform fake;
  fake.shell.workerOrder = WorkerOrder::kLastFirst;
  TShellNotifyIconTread::Create(fake, nim::NIM_ADD, IconData(7), 0);
  TShellNotifyIconTread::Create(fake, nim::NIM_DELETE, IconData(7), 0);
  fake.shell.RunWorkers();
  EXPECT_EQ(fake.shell.Messages(), (std::vector<std::uint32_t>{nim::NIM_ADD, nim::NIM_DELETE}));
}

}  // namespace
}  // namespace corvelle
