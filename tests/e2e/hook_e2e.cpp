// The hook library with the real captured-icon list and link: other
// programs' notify-icon calls reach the list, its answers hold icons back,
// and a hung or dead list never holds a program up for long. With
// CORVELLE_E2E_CLIENT64=1, in a 64-bit prefix, the programs are 64-bit tray
// clients: the link's 64-bit helper brings them Razido64.dll, and the same
// rules hold for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/hook_link.h"
#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"
#include "tests/e2e/harness/harness.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

// The library's bound on one report, and how long a program's calls pass
// unasked after one that timed out.
constexpr std::chrono::milliseconds kAnswerBound{HookAnswerTimeoutMs};
constexpr std::chrono::milliseconds kPassPeriod{HookPassPeriodMs};
// The tick count the library measures with moves in steps of up to 16 ms: a
// call that waited the bound may measure this much less.
constexpr auto kTickStep = 20ms;
// Upper bounds hold on a machine with a load of ten on two cores, where one
// notify call was measured to take up to half a second.

// Whether the process has loaded the hook library (from `path`, when given).
bool HasHookLibrary(e2e::TrayClient& client, const std::string& path = {}) {
  // The client is asked (freeing nothing): a 32-bit test cannot list the
  // modules of a 64-bit program.
  const std::string name = path.empty() ? e2e::ClientHookLibraryName() : path;
  if (!client.Run("freelib name=\"" + name + "\" max=0")) return false;
  const std::vector<std::string> lines = client.Lines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->rfind("freelib ", 0) == 0) return line->find(" loaded=1") != std::string::npos;
  }
  return false;
}

// Threads of this process.
std::size_t ThreadCount() {
  win32::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  std::size_t count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    count += entry.th32OwnerProcessID == ::GetCurrentProcessId();
  }
  return count;
}

// Whether the session's reporting switch exists (a handle held here would
// keep it alive, so none is kept).
bool SwitchExists() {
  win32::UniqueEvent event(::OpenEventA(SYNCHRONIZE, FALSE, HookReportingSwitchName));
  return static_cast<bool>(event);
}

class HookE2E : public ::testing::Test {
 protected:
  HookE2E() {
    list.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                       TQvOwnedTrayIconOper oper) {
      const TQvOwnedTrayIcon& icon = sender.Items(index);
      changes.push_back({oper, icon.IconID, icon.Tip});
      // A list that takes its time over one icon's report.
      if (icon.IconID == slowIconId && oper == TQvOwnedTrayIconOper::opAdded) ::Sleep(600);
    };
  }
  ~HookE2E() override { link.UnloadHookLibrary(); }

  struct Change {
    TQvOwnedTrayIconOper oper;
    std::uint32_t id;
    std::string tip;
  };

  int Adds(std::uint32_t id) const {
    int count = 0;
    for (const Change& change : changes) {
      count += change.oper == TQvOwnedTrayIconOper::opAdded && change.id == id;
    }
    return count;
  }

  TQvOwnedTrayIcon* Captured(WindowHandle window, std::uint32_t id) {
    for (int i = 0; i < list.Count(); ++i) {
      TQvOwnedTrayIcon& icon = list.Items(i);
      if (icon.Wnd == window && icon.IconID == id) return &icon;
    }
    return nullptr;
  }

  // Runs trayclient with `commands` and then "quit" while this thread, which
  // owns the list's window, does not pump; answers how long the program took.
  // Runs one notify call in a tray client while this thread pumps nothing,
  // and answers how long the call itself took, as the client measured it (the
  // start of a process under load would drown the figure).
  std::chrono::milliseconds TimeClientCallUnpumped(const std::string& command) {
    e2e::LogFile log("hookclient");
    e2e::ChildProcess client(e2e::ToolPath(e2e::ClientName()),
                             {"/log", log.Path(), command, "quit"});
    EXPECT_TRUE(client.Wait(15s).has_value()) << log.Dump();
    for (const std::string& line : log.Lines()) {
      const auto at = line.find(" ms=");
      if (line.rfind("notify ", 0) == 0 && at != std::string::npos) {
        return std::chrono::milliseconds(std::stoll(line.substr(at + 4)));
      }
    }
    ADD_FAILURE() << "the client logged no call" << log.Dump();
    return {};
  }

  // Writes `window` into the shared block, as the link does, without
  // switching the hook on; the block stays while the test runs.
  void WriteBlock(WindowHandle window) {
    if (!block_) {
      block_.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        HookBlockSize, HookBlockName));
    }
    ASSERT_TRUE(block_);
    win32::UniqueView view(::MapViewOfFile(block_.get(), FILE_MAP_WRITE, 0, 0, HookBlockSize));
    ASSERT_TRUE(view);
    // No requests: an instance before may have left its own in the block.
    const std::uint32_t whole[HookBlockSize / 4] = {window};
    std::memcpy(view.get(), whole, sizeof whole);
  }

  win32::UniqueMapping block_;
  e2e::TraySpy spy;  // first, so that every call that goes through finds it
  win32::Win32Platform win;
  TQvOwnedTrayIconListEx list{win};
  HookLink link{win, [] {}};
  std::vector<Change> changes;
  std::uint32_t slowIconId = 0;
};

TEST_F(HookE2E, EveryCallOfEveryRecordSizeIsReportedOnceFromExeDllAndProc) {
  struct Call {
    std::uint32_t id;
    const char* api;
    std::uint32_t size;
    const char* via;
  };
  const std::vector<Call> calls = {{11, "A", 88, "exe"},   {12, "A", 488, "dll"},
                                   {13, "A", 508, "proc"}, {14, "W", 152, "exe"},
                                   {15, "W", 936, "dll"},  {16, "W", 956, "proc"}};
  auto command = [](const char* verb, const Call& call, const std::string& tip) {
    return std::string(verb) + " id=" + std::to_string(call.id) + " api=" + call.api +
           " size=" + std::to_string(call.size) + " via=" + call.via + " tip=\"" + tip + "\"";
  };

  // One program already running when the hook goes on, one started after.
  e2e::TrayClient before;
  link.LoadHookLibrary(list.Handle());
  ASSERT_TRUE(e2e::WaitUntil([&] { return HasHookLibrary(before); }))
      << "a running program loads the library at its next message";
  std::vector<std::string> first;
  for (const Call& call : calls) {
    first.push_back(command("add", call, "first " + std::to_string(call.id)));
  }
  e2e::TrayClient after(first);  // its calls come before it pumps any message

  for (const Call& call : calls) {
    SCOPED_TRACE(command("add", call, ""));
    ASSERT_TRUE(before.Run(command("add", call, std::string(70, 'x'))));
    const WindowHandle ownerBefore = before.Window("main");
    const WindowHandle ownerAfter = after.Window("main");
    EXPECT_NE(Captured(ownerBefore, call.id), nullptr);
    ASSERT_NE(Captured(ownerAfter, call.id), nullptr);
    EXPECT_EQ(Captured(ownerAfter, call.id)->Tip, "first " + std::to_string(call.id));
    EXPECT_EQ(Captured(ownerBefore, call.id)->Tip, std::string(63, 'x'));
    EXPECT_EQ(Adds(call.id), 2) << "one report per call: two programs added it";

    ASSERT_TRUE(before.Run(command("modify", call, "changed")));
    EXPECT_EQ(Captured(ownerBefore, call.id)->Tip, "changed");
    // Shown icons reach the notification area.
    EXPECT_TRUE(spy.WaitForCount(ownerBefore, call.id, 2)) << e2e::Describe(spy.Events());
  }
  const auto modifies = std::count_if(changes.begin(), changes.end(), [](const Change& change) {
    return change.oper == TQvOwnedTrayIconOper::opChanged;
  });
  EXPECT_EQ(modifies, static_cast<long>(calls.size()));
}

TEST_F(HookE2E, CallsTheShellForwardsToItselfAreReportedOnceAndReachTheTrayOnce) {
  // Wide sizes the shell does not know make it call its wide entry again with
  // a first-version copy; an ANSI record under 12 bytes is still read as the
  // first version by the shell. A second report of either would be answered
  // 1 (a repeated add) and keep the icon from the tray.
  struct Call {
    std::uint32_t id;
    const char* api;
    std::uint32_t size;
  };
  const std::vector<Call> calls = {{21, "W", 200}, {22, "W", 940}, {23, "W", 4000},
                                   {24, "A", 8},   {25, "A", 0},   {26, "A", 100}};
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient client;
  const WindowHandle owner = client.Window("main");
  for (const Call& call : calls) {
    SCOPED_TRACE(std::string(call.api) + " size " + std::to_string(call.size));
    ASSERT_TRUE(client.Run("add id=" + std::to_string(call.id) + " api=" + call.api +
                           " size=" + std::to_string(call.size) + " tip=odd"));
    EXPECT_EQ(Adds(call.id), 1);
    ASSERT_NE(Captured(owner, call.id), nullptr);
    EXPECT_EQ(Captured(owner, call.id)->Tip, "odd");
    EXPECT_TRUE(spy.WaitForCount(owner, call.id, 1)) << e2e::Describe(spy.Events());
  }
  // A last call proves the spy has seen everything before it.
  ASSERT_TRUE(client.Run("add id=99"));
  ASSERT_TRUE(spy.WaitForCount(owner, 99, 1));
  for (const Call& call : calls) {
    EXPECT_EQ(spy.EventsOf(owner, call.id).size(), 1u) << call.id << e2e::Describe(spy.Events());
  }
  EXPECT_EQ(list.Count(), static_cast<int>(calls.size()) + 1);
}

TEST_F(HookE2E, AProgramThatReleasesThePatchedLibraryDuringASlowReportGoesOn) {
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient client;
  ASSERT_TRUE(e2e::WaitUntil([&] { return HasHookLibrary(client); }));
  // The list takes its time over one report, while the program's other
  // thread tries to release the library as often as it can.
  slowIconId = 31;
  ASSERT_TRUE(client.Run("add id=31 thread=1"));
  ASSERT_TRUE(client.Run("freelib name=" + e2e::ClientHookLibraryName() + " after=200"));
  ASSERT_TRUE(client.Run("join"));
  const auto notified = client.WaitForLine("notify add win=main id=31");
  ASSERT_TRUE(notified) << client.Log().Dump();
  EXPECT_NE(notified->find("result=1"), std::string::npos) << *notified;
  const auto freed = client.WaitForLine("freelib");
  ASSERT_TRUE(freed);
  EXPECT_NE(freed->find("loaded=1"), std::string::npos) << "a patched process keeps it: " << *freed;

  ASSERT_TRUE(client.Run("add id=32 tip=later"));
  EXPECT_EQ(Adds(32), 1) << "later calls are still reported";
  EXPECT_TRUE(spy.WaitForCount(client.Window("main"), 32, 1)) << e2e::Describe(spy.Events());
  EXPECT_EQ(client.Quit(), 0u) << client.Log().Dump();
}

TEST_F(HookE2E, ReportingFollowsTheLifeOfTheSessionSwitch) {
  // Another program switches the hook on and ends without switching it off;
  // this process only names the list's window in the block.
  WriteBlock(list.Handle());
  e2e::TrayClient switcher({"hookon"});
  ASSERT_TRUE(switcher.WaitForLine("hook hookon result=1")) << switcher.Log().Dump();
  EXPECT_TRUE(SwitchExists());
  e2e::TrayClient client({"add id=41"});
  EXPECT_EQ(Adds(41), 1) << "reported while the switching program lives";

  ASSERT_EQ(switcher.Quit(), 0u);
  EXPECT_FALSE(SwitchExists()) << "the object goes with the program that made it";
  ASSERT_TRUE(client.Run("add id=42"));
  e2e::TrayClient later({"add id=43"});
  EXPECT_TRUE(spy.WaitForCount(client.Window("main"), 42, 1)) << e2e::Describe(spy.Events());
  EXPECT_TRUE(spy.WaitForCount(later.Window("main"), 43, 1)) << e2e::Describe(spy.Events());
  EXPECT_EQ(Adds(42), 0);
  EXPECT_EQ(Adds(43), 0);
}

TEST_F(HookE2E, ABlockTakenByAProgramFromAnotherFolderGetsNoReports) {
  // A copy of the tray client in a folder of its own creates the block
  // first, and names its own window there again after the link wrote the
  // list's; it would answer 1 to every report and hide every icon.
  const std::string folder = e2e::TempFilePath("elsewhere", "");
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string copy = folder + "\\" + e2e::ClientName();
  ASSERT_TRUE(::CopyFileA(e2e::ToolPath(e2e::ClientName()).c_str(), copy.c_str(), FALSE));
  {
    e2e::TrayClient squatter({"block answer=1"}, copy);
    ASSERT_TRUE(squatter.WaitForLine("block result=1")) << squatter.Log().Dump();
    link.LoadHookLibrary(list.Handle());
    ASSERT_TRUE(squatter.Run("block answer=1"));

    e2e::TrayClient client({"add id=51"});
    const WindowHandle owner = client.Window("main");
    ASSERT_TRUE(client.Run("modify id=51 tip=passes"));
    EXPECT_TRUE(spy.WaitForCount(owner, 51, 2)) << "the calls pass" << e2e::Describe(spy.Events());
    for (const std::string& line : squatter.Lines()) {
      EXPECT_NE(line.rfind("copydata", 0), 0u) << "a report reached the squatter: " << line;
    }
    EXPECT_EQ(Adds(51), 0);

    // The list's window back in the block: its program lies beside the library.
    WriteBlock(list.Handle());
    ASSERT_TRUE(client.Run("add id=52"));
    EXPECT_EQ(Adds(52), 1);
  }
  ::DeleteFileA(copy.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST_F(HookE2E, ARememberedHiddenProgramIsHeldBackAndTheOwnHideAndShowComeBack) {
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient shown({"add id=1 tip=shown"});
  const WindowHandle shownOwner = shown.Window("main");
  ASSERT_TRUE(spy.WaitForCount(shownOwner, 1, 1)) << e2e::Describe(spy.Events());
  TQvOwnedTrayIcon* icon = Captured(shownOwner, 1);
  ASSERT_NE(icon, nullptr);

  // Remember the client's executable as hidden: the next one's add is kept.
  int entry = -1;
  ASSERT_TRUE(list.AutoHideList().FindByExeName(icon->GetExeName(), entry));
  list.AutoHideList().Items(entry).IconState = IconStateHidden;
  e2e::TrayClient hidden({"add id=2 tip=hidden"});
  const WindowHandle hiddenOwner = hidden.Window("main");
  ASSERT_TRUE(hidden.WaitForLine("notify add"));
  EXPECT_NE(hidden.WaitForLine("notify add")->find("result=1"), std::string::npos)
      << "the caller sees success";
  ASSERT_NE(Captured(hiddenOwner, 2), nullptr);
  EXPECT_TRUE(Captured(hiddenOwner, 2)->Hidden);
  // A later call of the first client proves the spy is caught up.
  ASSERT_TRUE(shown.Run("modify id=1 tip=later"));
  ASSERT_TRUE(spy.WaitForCount(shownOwner, 1, 2));
  EXPECT_TRUE(spy.EventsOf(hiddenOwner, 2).empty()) << e2e::Describe(spy.Events());

  // The program's own calls in the owner's name (from worker threads of this
  // process) are reported back and settle the pending operation.
  icon->HideInTray();
  ASSERT_TRUE(e2e::WaitUntil([&] { return icon->PendingOp == TPendingOp::poNone; }));
  ASSERT_TRUE(spy.WaitForCount(shownOwner, 1, 3));
  EXPECT_EQ(spy.EventsOf(shownOwner, 1).back().message, nim::NIM_DELETE);
  EXPECT_NE(Captured(shownOwner, 1), nullptr) << "its own hide keeps the icon in the list";

  icon->ShowInTray(0);
  ASSERT_TRUE(e2e::WaitUntil([&] { return icon->PendingOp == TPendingOp::poNone; }));
  ASSERT_TRUE(spy.WaitForCount(shownOwner, 1, 4));
  EXPECT_EQ(spy.EventsOf(shownOwner, 1).back().message, nim::NIM_ADD);
}

TEST_F(HookE2E, AfterHookOffNothingIsReportedAndEverythingGoesThrough) {
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient client({"add id=3 tip=one"});
  ASSERT_EQ(Adds(3), 1);
  link.UnloadHookLibrary();
  changes.clear();

  ASSERT_TRUE(client.Run("modify id=3 tip=two"));
  ASSERT_TRUE(client.Run("add id=4 tip=new"));
  e2e::TrayClient later({"add id=5 tip=late"});
  const WindowHandle owner = client.Window("main");
  ASSERT_TRUE(spy.WaitForCount(owner, 4, 1)) << e2e::Describe(spy.Events());
  ASSERT_TRUE(spy.WaitForCount(later.Window("main"), 5, 1)) << e2e::Describe(spy.Events());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Captured(owner, 3)->Tip, "one");
}

TEST_F(HookE2E, AHungListDelaysACallByNoMoreThanTheBoundAndADeadOneNotAtAll) {
  link.LoadHookLibrary(list.Handle());
  // This thread owns the list's window and stops pumping while the client runs.
  const auto hung = TimeClientCallUnpumped("add id=6 tip=waits");
  EXPECT_GE(hung, kAnswerBound - kTickStep) << "the report waited for the list";
  // Unbounded, the call would last until this thread pumps again, after the
  // client has been given up on.
  EXPECT_LT(hung, 4 * kAnswerBound) << "the wait is bounded";
  ASSERT_TRUE(spy.WaitFor([](const auto& events) {
    for (const auto& event : events) {
      if (event.id == 6 && event.message == nim::NIM_ADD) return true;
    }
    return false;
  })) << "after the time-out the call goes through"
      << e2e::Describe(spy.Events());

  // A list whose process is gone: its window in the block no longer exists.
  WindowHandle dead = 0;
  {
    e2e::TrayClient victim;
    dead = victim.Window("main");
  }
  ASSERT_FALSE(::IsWindow(win32::ToHwnd(dead)));
  win32::UniqueMapping block(::OpenFileMappingA(FILE_MAP_WRITE, FALSE, HookBlockName));
  ASSERT_TRUE(block);
  win32::UniqueView view(::MapViewOfFile(block.get(), FILE_MAP_WRITE, 0, 0, 4));
  ASSERT_TRUE(view);
  std::memcpy(view.get(), &dead, sizeof dead);
  const auto killed = TimeClientCallUnpumped("add id=7 tip=dead");
  EXPECT_LT(killed, kAnswerBound - kTickStep) << "no wait on a dead window";
}

TEST_F(HookE2E, AFrozenListCostsAProgramOneBoundedWaitAndIsAskedAgainLater) {
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient client({"add id=61 tip=start"});
  const WindowHandle owner = client.Window("main");
  ASSERT_NE(Captured(owner, 61), nullptr);

  // This thread owns the list's window and waits for the calls without
  // pumping: the list is frozen while another thread drives the program.
  const auto start = std::chrono::steady_clock::now();
  auto calls = std::async(std::launch::async, [&] {
    for (int i = 0; i < 20; ++i) {
      if (!client.Run("modify id=61 tip=frozen" + std::to_string(i))) return false;
    }
    return true;
  });
  ASSERT_EQ(calls.wait_for(60s), std::future_status::ready);
  ASSERT_TRUE(calls.get());
  const auto span = std::chrono::steady_clock::now() - start;
  std::vector<std::chrono::milliseconds> times;
  for (const std::string& line : client.Lines()) {
    const auto at = line.find(" ms=");
    if (line.rfind("notify modify", 0) != 0 || at == std::string::npos) continue;
    times.push_back(std::chrono::milliseconds(std::stoll(line.substr(at + 4))));
  }
  ASSERT_EQ(times.size(), 20u);
  EXPECT_GE(times[0], kAnswerBound - kTickStep) << "the first call waited for the list";
  // The list is asked again, and waited for, only once a pass period is
  // over; however slowly the calls come, that leaves far fewer waits than
  // calls.
  const auto waits = std::count_if(times.begin(), times.end(),
                                   [](auto time) { return time >= kAnswerBound - kTickStep; });
  EXPECT_LE(waits, 1 + span / kPassPeriod) << "one bounded wait per period, not one per call";
  ASSERT_TRUE(spy.WaitForCount(owner, 61, 21)) << "every call reached the tray";

  // Pumping again: once the period is over, the program asks the list again.
  EXPECT_TRUE(e2e::WaitUntil(
      [&] {
        client.Run("modify id=61 tip=back");
        return Captured(owner, 61)->Tip == "back";
      },
      15s));
}

TEST_F(HookE2E, AFrozenListsHeldBackIconStaysHeldBackAndOnlyItsDeletePasses) {
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient held({"add id=1 tip=one", "add id=2 tip=two"});
  e2e::TrayClient other({"add id=1 tip=other"});
  const WindowHandle heldOwner = held.Window("main");
  const WindowHandle otherOwner = other.Window("main");
  ASSERT_TRUE(spy.WaitForCount(heldOwner, 2, 1)) << e2e::Describe(spy.Events());
  ASSERT_TRUE(spy.WaitForCount(otherOwner, 1, 1)) << e2e::Describe(spy.Events());

  // The user hides icon 1; its program's next call is answered "held back".
  TQvOwnedTrayIcon* icon = Captured(heldOwner, 1);
  ASSERT_NE(icon, nullptr);
  icon->SetHidden(true);
  // Its add, and the hide's delete.
  constexpr std::size_t before = 2;
  ASSERT_TRUE(spy.WaitForCount(heldOwner, 1, before)) << e2e::Describe(spy.Events());
  ASSERT_TRUE(e2e::WaitUntil([&] { return icon->PendingOp == TPendingOp::poNone; }));
  ASSERT_TRUE(held.Run("modify id=1 tip=hidden"));
  ASSERT_EQ(Captured(heldOwner, 1)->Tip, "hidden");

  // This thread owns the list's window and waits for the calls without
  // pumping: the list is frozen while another thread drives the programs.
  auto calls = std::async(std::launch::async, [&] {
    bool succeeded = true;
    for (int i = 0; i < 10; ++i) {
      succeeded = held.Run("modify id=1 tip=frozen" + std::to_string(i)) && succeeded;
    }
    succeeded = held.Run("add id=1 tip=again") && succeeded;
    succeeded = held.Run("modify id=2 tip=passes") && succeeded;
    succeeded = other.Run("modify id=1 tip=passes") && succeeded;
    succeeded = held.Run("delete id=1") && succeeded;
    return succeeded;
  });
  ASSERT_EQ(calls.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(calls.get()) << "every caller saw success" << held.Log().Dump();

  // The icon's own delete came last; what passed of its program's calls
  // before it has reached the notification area by then.
  ASSERT_TRUE(spy.WaitForCount(heldOwner, 1, before + 1)) << e2e::Describe(spy.Events());
  const std::vector<e2e::TrayEvent> heldEvents = spy.EventsOf(heldOwner, 1);
  ASSERT_EQ(heldEvents.size(), before + 1) << e2e::Describe(spy.Events());
  EXPECT_EQ(heldEvents.back().message, nim::NIM_DELETE) << e2e::Describe(heldEvents);
  ASSERT_EQ(spy.EventsOf(heldOwner, 2).size(), 2u) << e2e::Describe(spy.Events());
  EXPECT_EQ(spy.EventsOf(heldOwner, 2).back().tip, "passes");
  ASSERT_TRUE(spy.WaitForCount(otherOwner, 1, 2)) << e2e::Describe(spy.Events());
  EXPECT_EQ(spy.EventsOf(otherOwner, 1).back().tip, "passes");
}

TEST_F(HookE2E, WhereTheEntriesCannotBeRedirectedHookOnInstallsNoHook) {
  // A process whose entry another patcher took first goes through the path
  // of HookOn that finds nothing it can redirect. It runs its own copy of
  // the library from a folder of its own: Wine keeps the global hooks of a
  // program that ended without HookOff, and those load the built copy, never
  // this one.
  const std::string folder = e2e::TempFilePath("nopatch", "");
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string client = folder + "\\" + e2e::ClientName();
  const std::string library = folder + "\\" + e2e::ClientHookLibraryName();
  ASSERT_TRUE(::CopyFileA(e2e::ToolPath(e2e::ClientName()).c_str(), client.c_str(), FALSE));
  ASSERT_TRUE(
      ::CopyFileA(e2e::ToolPath(e2e::ClientHookLibraryName()).c_str(), library.c_str(), FALSE));
  ASSERT_TRUE(e2e::WaitUntil([] { return !SwitchExists(); })) << "an earlier program is ending";
  {
    e2e::TrayClient spoilt({"spoilentry", "hookon"}, client);
    ASSERT_TRUE(spoilt.WaitForLine("spoilentry result=1")) << spoilt.Log().Dump();
    ASSERT_TRUE(spoilt.WaitForLine("hook hookon result=1")) << spoilt.Log().Dump();
    ASSERT_TRUE(HasHookLibrary(spoilt, library));
    EXPECT_FALSE(SwitchExists()) << "reporting was not switched on";
    // A program started afterwards makes its windows and pumps: a global
    // hook of the spoilt program would have brought its copy in.
    e2e::TrayClient later({"add id=71"});
    ASSERT_TRUE(later.Run("echo pumped"));
    EXPECT_FALSE(HasHookLibrary(later, library));
  }
  ::DeleteFileA(client.c_str());
  ::DeleteFileA(library.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST_F(HookE2E, AForgedRecordNamingTheListsOwnWindowIsAnsweredZero) {
  link.LoadHookLibrary(list.Handle());
  e2e::TrayClient client({"add id=81"});
  ASSERT_EQ(list.Count(), 1);
  changes.clear();

  // Sent from another thread, as from any program, while this one pumps.
  auto forge = [&](std::uint32_t message) {
    TrayNotifyRecord record;
    record.NotifyMessage = message;
    record.hWnd = list.Handle();
    record.uID = 1;
    return std::async(std::launch::async, [window = list.Handle(), record] {
      COPYDATASTRUCT copy{record.NotifyMessage, TrayNotifyRecord::kSize,
                          const_cast<TrayNotifyRecord*>(&record)};
      DWORD_PTR answer = 99;
      ::SendMessageTimeoutA(win32::ToHwnd(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                            SMTO_NORMAL, 5000, &answer);
      return answer;
    });
  };
  for (std::uint32_t message : {nim::NIM_ADD, nim::NIM_MODIFY, nim::NIM_DELETE}) {
    auto answer = forge(message);
    ASSERT_TRUE(e2e::WaitUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), 0u) << message;
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(HookE2E, SweepingAProgramsManyDeadIconsRunsAFewWorkersAndKeepsOthersAnswered) {
  link.LoadHookLibrary(list.Handle());
  std::vector<std::string> adds;
  for (int id = 1; id <= 300; ++id) adds.push_back("add id=" + std::to_string(id));
  e2e::TrayClient many(adds);
  const WindowHandle dead = many.Window("main");
  e2e::TrayClient other({"add id=1"});
  ASSERT_EQ(list.Count(), 301);
  const std::size_t baseline = ThreadCount();

  list.SetRemoveDeadInterval(100);
  ASSERT_EQ(many.Quit(), 0u);
  ASSERT_TRUE(e2e::WaitUntil([&] { return list.Count() == 1; }));
  // The sweep's deletes are on their way now; another program's call meanwhile.
  ASSERT_TRUE(other.Run("modify id=1 tip=during"));
  std::size_t most = ThreadCount();
  EXPECT_TRUE(spy.WaitFor(
      [&](const std::vector<e2e::TrayEvent>& events) {
        most = std::max(most, ThreadCount());
        return std::count_if(events.begin(), events.end(), [&](const e2e::TrayEvent& event) {
                 return event.message == nim::NIM_DELETE && event.window == dead;
               }) == 300;
      },
      30s))
      << "every dead icon leaves the notification area";
  EXPECT_LE(most, baseline + NotifyCallQueue::kMaxWorkers) << "threads at most: " << most;
  const auto during = other.WaitForLine("notify modify");
  ASSERT_TRUE(during);
  const auto at = during->find(" ms=");
  ASSERT_NE(at, std::string::npos);
  // Answered, not timed out: a report that times out lasts the whole bound.
  EXPECT_LT(std::stoll(during->substr(at + 4)), kAnswerBound.count()) << *during;
  EXPECT_EQ(Captured(other.Window("main"), 1)->Tip, "during");
}

// The system facts of the real platform, with the program's path moved.
class MovedProgram final : public ISystem {
 public:
  MovedProgram(ISystem& real, std::string path) : real_(real), path_(std::move(path)) {}
  std::optional<std::uint32_t> GetVersionPlatformId() override {
    return real_.GetVersionPlatformId();
  }
  std::optional<std::vector<ProcessEntry>> GetProcessList() override {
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
  std::string ExecutablePath() override { return path_; }
  int GetSystemMetrics(int index) override { return real_.GetSystemMetrics(index); }

 private:
  ISystem& real_;
  std::string path_;
};

std::string LoadErrorFrom(const std::string& folder, bool& terminated) {
  win32::Win32Platform win;
  Platform& real = win;
  MovedProgram moved(real.system, folder + "\\corvelle.exe");
  Platform platform{real.windows, real.shell,  real.timers,  moved,        real.registry,
                    real.files,   real.kernel, real.modules, real.hotKeys, real.dialogs};
  terminated = false;
  HookLink link(platform, [&] { terminated = true; });
  try {
    link.LoadHookLibrary(0);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return {};
}

TEST(HookLinkE2E, AMissingLibraryOrMissingExportsGiveTheirTexts) {
  const std::string folder = e2e::TempFilePath("hookdir", "");
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  bool terminated = false;
  EXPECT_EQ(LoadErrorFrom(folder, terminated), "Error loading Razido.dll");
  EXPECT_TRUE(terminated);

  // Some other library under the hook library's name.
  const std::string impostor = folder + "\\" + HookLibraryName;
  ASSERT_TRUE(::CopyFileA(e2e::ToolPath("trayclient_dll.dll").c_str(), impostor.c_str(), TRUE));
  EXPECT_EQ(LoadErrorFrom(folder, terminated), "Cannot find the required DLL functions");
  EXPECT_TRUE(terminated);
  ::DeleteFileA(impostor.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace corvelle
