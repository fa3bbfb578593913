// The hook library with the real captured-icon list and link: other
// programs' notify-icon calls reach the list, its answers hold icons back,
// and a hung or dead list never holds a program up for long.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/hook_link.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"
#include "tests/e2e/harness/harness.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

// The library's bound on one report (hook/host_report.h).
constexpr auto kAnswerBound = 1000ms;

// Whether the process has loaded the hook library.
bool HasHookLibrary(std::uint32_t pid) {
  win32::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
  if (!snapshot) return false;
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Module32First(snapshot.get(), &entry); more;
       more = ::Module32Next(snapshot.get(), &entry)) {
    if (::lstrcmpiA(entry.szModule, HookLibraryName) == 0) return true;
  }
  return false;
}

class HookE2E : public ::testing::Test {
 protected:
  HookE2E() {
    list.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                       TQvOwnedTrayIconOper oper) {
      const TQvOwnedTrayIcon& icon = sender.Items(index);
      changes.push_back({oper, icon.IconID, icon.Tip});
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
    e2e::ChildProcess client(e2e::ToolPath("trayclient.exe"),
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

  e2e::TraySpy spy;  // first, so that every call that goes through finds it
  win32::Win32Platform win;
  TQvOwnedTrayIconListEx list{win};
  HookLink link{win, [] {}};
  std::vector<Change> changes;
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
  ASSERT_TRUE(e2e::WaitUntil([&] { return HasHookLibrary(before.Pid()); }))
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
  // The tick count moves in steps of up to 16 ms; the upper margin only
  // absorbs a loaded machine's scheduling, far below a second bound.
  EXPECT_GE(hung, kAnswerBound - 20ms) << "the report waited for the list";
  EXPECT_LT(hung, kAnswerBound + 2s) << "the wait is bounded";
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
  EXPECT_LT(killed, kAnswerBound / 2) << "no wait on a dead window";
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
