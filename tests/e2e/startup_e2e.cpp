// corvelle.exe's entry under Wine: one instance at a time, the /start,
// /install and /unist switches, and the pending hook library.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"
#include "tests/e2e/harness/pending_renames.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

using UniqueFile = win32::UniqueHandle<win32::handle_traits::KernelFile>;

// The window the instance marker names; null when there is no marker.
HWND MarkerWindow() {
  // The marker is a named mapping whose first four bytes hold the window as a 32-bit number;
  // opening fails once no process holds the mapping.
  win32::UniqueMapping mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, InstanceMarkerName));
  if (!mapping) return nullptr;
  win32::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return nullptr;
  std::uint32_t value = 0;
  // Copied rather than read through a cast pointer.
  std::memcpy(&value, view.get(), sizeof value);
  return win32::ToHwnd(value);
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  return pid;
}

int CountProcesses(const char* exeName) {
  const auto processes = e2e::RunningProcesses();
  // Returns -1 when the process list cannot be read, which never matches an expected count.
  if (!processes) return -1;
  return static_cast<int>(std::count_if(processes->begin(), processes->end(), [&](const auto& p) {
    // Executable names are compared without regard to case.
    return ::lstrcmpiA(p.exeName.c_str(), exeName) == 0;
  }));
}

// Ends an instance as the uninstaller does: its message loop is asked to
// quit, and the program then shuts down as after its own exit command.
void AskToQuit(HWND window) {
  ::PostThreadMessageA(::GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
}

// An instance that a starter launched, so no ChildProcess owns it: asked to
// quit when the test ends, and ended by handle if it does not.
class LaunchedInstance {
 public:
  explicit LaunchedInstance(HWND window)
      : window_(window),
        process_(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, ProcessOf(window))) {}
  ~LaunchedInstance() {
    if (!process_) return;
    AskToQuit(window_);
    // Ten seconds to quit on its own, then it is ended by handle and waited for again, so the next
    // test sees no instance.
    if (::WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.get(), 1);
      ::WaitForSingleObject(process_.get(), 10000);
    }
  }
  LaunchedInstance(const LaunchedInstance&) = delete;
  LaunchedInstance& operator=(const LaunchedInstance&) = delete;

 private:
  HWND window_;
  win32::UniqueProcess process_;
};

// A copy of the program in a folder of its own (with blanks and '&' in its
// name), so that a test may leave files beside it and schedule its removal
// without touching the build.
class ProgramCopy {
 public:
  // The trailing backslash lets Path append a file name directly.
  ProgramCopy() : folder_(e2e::TempFilePath("Corvelle copy & co", "") + "\\") {
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    Copy("corvelle.exe", "corvelle.exe");
  }
  ~ProgramCopy() {
    // Only files this copy placed are deleted; the folder goes only if nothing else is left in it.
    for (const std::string& name : placed_) ::DeleteFileA(Path(name).c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string Path(const std::string& name) const { return folder_ + name; }
  std::string Exe() const { return Path("corvelle.exe"); }

  void Copy(const std::string& tool, const std::string& name) {
    // FALSE lets the copy replace an existing file; the assertion leaves only this helper.
    ASSERT_TRUE(::CopyFileA(e2e::ToolPath(tool).c_str(), Path(name).c_str(), FALSE)) << name;
    placed_.push_back(name);
  }
  void Write(const std::string& name, const std::string& content) {
    UniqueFile file(::CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << name;
    DWORD written = 0;
    ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    placed_.push_back(name);
  }

 private:
  std::string folder_;
  std::vector<std::string> placed_;
};

// Size in bytes; -1 when there is no such file.
long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // Joins the two 32-bit halves into one 64-bit size.
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Upper(std::string text) {
  // The cast to unsigned char keeps bytes above 127 valid for toupper.
  for (char& c : text) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsOwnIconAdd(const e2e::TrayEvent& event) {
  // The program's own icon is told apart from others by an add with the tip "Corvelle".
  return event.message == nim::NIM_ADD && event.tip == "Corvelle";
}

std::size_t OwnIconAdds(const e2e::TraySpy& spy) {
  const auto events = spy.Events();
  return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), IsOwnIconAdd));
}

TEST(StartupE2E, OneInstanceAtATimeAndLaterStartsEndAtOnce) {
  ASSERT_FALSE(::IsWindow(MarkerWindow())) << "an instance is left over from an earlier test";
  e2e::TraySpy spy;
  e2e::LogFile firstLog("first");
  e2e::ChildProcess first(e2e::ToolPath("corvelle.exe"), {"/log", firstLog.Path()});
  // Waiting for this line means the marker and the mutex exist before the checks below.
  ASSERT_TRUE(firstLog.WaitForLine("icon shown")) << firstLog.Dump();

  const HWND application = MarkerWindow();
  ASSERT_TRUE(::IsWindow(application));
  EXPECT_EQ(ProcessOf(application), first.Pid());
  EXPECT_FALSE(::IsWindowVisible(application)) << "no taskbar button";
  EXPECT_TRUE(win32::UniqueMutex(::OpenMutexA(SYNCHRONIZE, FALSE, ProgramMutexName)));

  // Snapshot taken so the loop, which runs /unist once, can be shown to schedule nothing.
  const std::string pendingBefore = e2e::PendingRenames();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"/start"}, {"/unist"}, {"/START", "now"}}) {
    e2e::LogFile log("second");
    std::vector<std::string> withLog = arguments;
    withLog.insert(withLog.end(), {"/log", log.Path()});
    e2e::ChildProcess second(e2e::ToolPath("corvelle.exe"), withLog);
    ASSERT_EQ(second.Wait(e2e::kDefaultTimeout), 0u) << withLog.front();
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
  }
  EXPECT_EQ(CountProcesses("corvelle.exe"), 1) << "no starter launched another copy";
  EXPECT_EQ(MarkerWindow(), application);
  EXPECT_EQ(OwnIconAdds(spy), 1u) << e2e::Describe(spy.Events());
  EXPECT_EQ(e2e::PendingRenames(), pendingBefore) << "a second /unist cleans nothing up";

  // Posts WM_QUIT to the window's thread, as the uninstaller does.
  AskToQuit(application);
  EXPECT_EQ(first.Wait(e2e::kDefaultTimeout), 0u);
  // 0ms is enough here, since the process has ended and its log is complete.
  EXPECT_TRUE(firstLog.WaitForLine("exit", 0ms)) << firstLog.Dump();
}

TEST(StartupE2E, StartReturnsOnceTheNewInstanceIsSetUp) {
  ASSERT_FALSE(::IsWindow(MarkerWindow()));
  e2e::TraySpy spy;
  const auto begin = std::chrono::steady_clock::now();
  e2e::ChildProcess starter(e2e::ToolPath("corvelle.exe"), {"/start"});
  // The starter gets 30 s; its time is printed and recorded against a 10 s limit.
  const auto exitCode = starter.Wait(30s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begin);
  ASSERT_EQ(exitCode, 0u);

  // The new instance signals at the end of its set-up, so it is there by now.
  const HWND application = MarkerWindow();
  ASSERT_TRUE(::IsWindow(application));
  // Ensures the launched instance ends even if a later expectation fails.
  LaunchedInstance instance(application);
  // The marker window belongs to a new process, not to the starter.
  EXPECT_NE(ProcessOf(application), starter.Pid());
  EXPECT_TRUE(spy.WaitFor([](const auto& events) {
    return std::any_of(events.begin(), events.end(), IsOwnIconAdd);
  })) << e2e::Describe(spy.Events());
  EXPECT_EQ(CountProcesses("corvelle.exe"), 1);
  std::printf("starter ended after %lld ms (limit 10000 ms)\n",
              static_cast<long long>(took.count()));
  ::testing::Test::RecordProperty("starter_ms", static_cast<int>(took.count()));
}

TEST(StartupE2E, InstallEndsWithoutAnInstanceOrAnIcon) {
  ASSERT_FALSE(::IsWindow(MarkerWindow()));
  e2e::TraySpy spy;
  // Mixed case, to show the switch is matched without regard to case.
  e2e::ChildProcess install(e2e::ToolPath("corvelle.exe"), {"/Install"});
  ASSERT_EQ(install.Wait(e2e::kDefaultTimeout), 0u);
  EXPECT_EQ(MarkerWindow(), nullptr);
  // The spy sees no notify-icon call at all.
  EXPECT_TRUE(spy.Events().empty()) << e2e::Describe(spy.Events());
}

TEST(StartupE2E, UnistAsksForTheLibraryAndTheFolderToGoAtRestart) {
  ProgramCopy copy;
  copy.Copy("Razido.dll", "Razido.dll");
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  // A batch file in the Windows folder is checked to stay absent.
  const std::string batch = std::string(windows) + "\\RorORAR.bat";

  e2e::ChildProcess unist(copy.Exe(), {"/unist"});
  ASSERT_EQ(unist.Wait(e2e::kDefaultTimeout), 0u);

  const std::string pending = e2e::PendingRenames();
  // The pending list is compared in upper case against the copied library's full path.
  EXPECT_NE(pending.find(Upper(copy.Path("Razido.dll"))), std::string::npos) << pending;
  std::string folder = Upper(copy.Folder());
  const bool folderListed =
      pending.find(folder + "\n") != std::string::npos ||
      pending.find(folder.substr(0, folder.size() - 1) + "\n") != std::string::npos;
  EXPECT_TRUE(folderListed) << pending;
  EXPECT_EQ(FileSize(batch), -1) << "the NT family needs no batch file";
  EXPECT_EQ(FileSize(copy.Path("Razido.dll")), FileSize(e2e::ToolPath("Razido.dll")))
      << "nothing is removed before the restart";
}

TEST(StartupE2E, APendingLibraryTakesThePlaceOfTheOldOneOnANormalStartOnly) {
  ASSERT_FALSE(::IsWindow(MarkerWindow()));
  ProgramCopy copy;
  copy.Write("Razido.dll", "old");
  copy.Copy("Razido.dll", "Razido.dl_");
  const long long newSize = FileSize(e2e::ToolPath("Razido.dll"));

  for (const char* other : {"/install", "/unist"}) {
    e2e::ChildProcess process(copy.Exe(), {other});
    ASSERT_EQ(process.Wait(e2e::kDefaultTimeout), 0u) << other;
    // Neither /install nor /unist moves the pending library into place.
    EXPECT_EQ(FileSize(copy.Path("Razido.dll")), 3) << other;
    EXPECT_EQ(FileSize(copy.Path("Razido.dl_")), newSize) << other;
  }

  e2e::LogFile log("pending");
  e2e::ChildProcess normal(copy.Exe(), {"/log", log.Path()});
  ASSERT_TRUE(log.WaitForLine("icon shown")) << log.Dump();
  // A normal start replaces the old library with the pending one and removes Razido.dl_.
  EXPECT_EQ(FileSize(copy.Path("Razido.dll")), newSize);
  EXPECT_EQ(FileSize(copy.Path("Razido.dl_")), -1);
  AskToQuit(MarkerWindow());
  EXPECT_EQ(normal.Wait(e2e::kDefaultTimeout), 0u);
}

TEST(StartupE2E, AStartAfterAKilledInstanceSucceedsDespiteItsMarker) {
  ASSERT_FALSE(::IsWindow(MarkerWindow()));
  e2e::LogFile firstLog("killed");
  e2e::ChildProcess first(e2e::ToolPath("corvelle.exe"), {"/log", firstLog.Path()});
  ASSERT_TRUE(firstLog.WaitForLine("icon shown")) << firstLog.Dump();
  // Holding the marker keeps it alive past its writer, as any reader would.
  win32::UniqueMapping held(::OpenFileMappingA(FILE_MAP_READ, FALSE, InstanceMarkerName));
  ASSERT_TRUE(held);
  const HWND old = MarkerWindow();
  // Killed without shutdown, so the instance cleans up nothing.
  first.Kill();
  ASSERT_EQ(MarkerWindow(), old);
  ASSERT_FALSE(::IsWindow(old));

  e2e::LogFile secondLog("after");
  e2e::ChildProcess second(e2e::ToolPath("corvelle.exe"), {"/log", secondLog.Path()});
  ASSERT_TRUE(secondLog.WaitForLine("icon shown")) << secondLog.Dump();
  const HWND now = MarkerWindow();
  // The new start takes over despite the marker and publishes its own window.
  EXPECT_NE(now, old);
  EXPECT_EQ(ProcessOf(now), second.Pid());
  AskToQuit(now);
  EXPECT_EQ(second.Wait(e2e::kDefaultTimeout), 0u);
}

}  // namespace
}  // namespace corvelle
