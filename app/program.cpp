#include "app/program.h"

#include <memory>

#include "app/hook_link.h"
#include "app/uninstall.h"
#include "app/watchdog_link.h"
#include "support/utils.h"

namespace corvelle {
namespace {

// The help engine's file beside the program.
constexpr char kHelpFileName[] = "CORVELLE.HLP";

std::uint32_t ReadLittleEndian32(const std::byte* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint32_t>(bytes[i]);
  return value;
}

void WriteLittleEndian32(std::byte* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::byte>(value >> (8 * i));
}

// Whether the marker names a live window. A marker left by an instance that
// has ended names no window any more and counts as none.
bool InstanceRunning(Platform& platform) {
  const auto marker = platform.kernel.OpenFileMapping(MapAccess::kRead, InstanceMarkerName);
  if (!marker) return false;
  const auto view = marker->MapViewOfFile(MapAccess::kRead, 0, 0);
  if (!view || view->Size() < InstanceMarkerSize) return false;
  return platform.windows.IsWindow(ReadLittleEndian32(view->Data()));
}

// Starts a fresh copy without arguments and waits until it has set itself
// up; a copy that never signals only costs the wait.
void StartNewInstance(Platform& platform, const std::string& folder) {
  const auto started = platform.kernel.CreateEvent(StartedEventName, false, false);
  platform.shell.ShellExecute(0, "open", platform.system.ExecutablePath(), "", folder,
                              wnd::SW_SHOWNA);
  if (started) started->Wait(StartWaitMs);
}

// A new hook library is left beside the old one while the old one may be
// loaded; it takes its place before this instance loads it. Neither step is
// checked: whatever library is there afterwards is what gets loaded. The
// 64-bit library waits the same way, for the helper this instance starts.
void MovePendingHookLibraries(Platform& platform, const std::string& folder) {
  const struct {
    const char* pending;
    const char* library;
  } pairs[] = {{PendingHookLibraryName, HookLibraryName},
               {PendingHook64LibraryName, Hook64LibraryName}};
  for (const auto& pair : pairs) {
    const std::string pending = JoinPath(folder, pair.pending);
    if (!platform.files.FileExists(pending)) continue;
    const std::string library = JoinPath(folder, pair.library);
    platform.files.DeleteFile(library);
    platform.files.MoveFile(pending, library);
  }
}

// The marker is the one trace of this instance that later starts see. It
// stays mapped until the process ends, so the handle can be closed once the
// loop is over without the block going away early.
class InstanceMarker {
 public:
  InstanceMarker(Platform& platform, WindowHandle applicationWindow)
      : mapping_(platform.kernel.CreateFileMapping(InstanceMarkerName, InstanceMarkerSize)) {
    if (!mapping_) return;  // later starts will not see this instance
    view_ = mapping_->MapViewOfFile(MapAccess::kWrite, 0, 0);
    if (view_ && view_->Size() >= InstanceMarkerSize) {
      WriteLittleEndian32(view_->Data(), applicationWindow);
    }
  }
  void CloseHandle() { mapping_.reset(); }

 private:
  std::unique_ptr<IFileMapping> mapping_;
  std::unique_ptr<IMappedView> view_;
};

int RunInstance(Platform& platform, IProgramHost& host, const std::string& folder) {
  WindowHandle applicationWindow = 0;
  try {
    applicationWindow = host.ApplicationWindow();
  } catch (...) {
    host.HandleException(std::current_exception());
    return 1;
  }
  InstanceMarker marker(platform, applicationWindow);
  // Started before anything can be hidden; told at the end whether the end
  // was the normal one.
  TWatchdogLink watchdog(platform, folder);
  try {
    MovePendingHookLibraries(platform, folder);
    host.CreateMainForm();
    // Without this the application window would carry a taskbar button.
    platform.windows.ShowWindow(applicationWindow, wnd::SW_HIDE);
    host.Run();
  } catch (...) {
    marker.CloseHandle();
    host.HandleException(std::current_exception());
    return 1;
  }
  marker.CloseHandle();
  watchdog.EndedNormally();
  return 0;
}

}  // namespace

TStartSwitch ParseStartSwitch(ISystem& system, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return TStartSwitch::Normal;
  const std::string first = system.AnsiUpper(arguments.front());
  if (first == system.AnsiUpper("/start")) return TStartSwitch::Start;
  if (first == system.AnsiUpper("/install")) return TStartSwitch::Install;
  if (first == system.AnsiUpper("/unist")) return TStartSwitch::Unist;
  return TStartSwitch::Normal;
}

std::string ProgramFolder(Platform& platform) {
  const std::string path = platform.system.ExecutablePath();
  const auto slash = path.rfind('\\');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

std::unique_ptr<IEvent> SignalStarted(Platform& platform) {
  auto started = platform.kernel.OpenEvent(StartedEventName);
  if (started) started->SetEvent();
  return started;
}

int RunProgram(Platform& platform, IProgramHost& host, const std::vector<std::string>& arguments) {
  // Every process holds a handle to the mutex "Corvelle" until it ends;
  // nothing in the program waits on it, but others may look for it. It is
  // made without an owner, so there is nothing to release: closing the
  // handle at the end is all.
  const std::unique_ptr<IMutex> mutex = platform.kernel.CreateMutex(ProgramMutexName, false);

  const std::string folder = ProgramFolder(platform);
  host.SetTitle(AppTitle);
  host.SetHelpFile(JoinPath(folder, kHelpFileName));

  // A second start ends without a word: the running instance is neither
  // shown nor told.
  if (InstanceRunning(platform)) return 0;

  host.Initialize();
  switch (ParseStartSwitch(platform.system, arguments)) {
    case TStartSwitch::Start:
      StartNewInstance(platform, folder);
      host.Terminate();
      return 0;
    case TStartSwitch::Install: return 0;
    case TStartSwitch::Unist: try { UninstallCleanup(platform);
      } catch (...) {
        host.HandleException(std::current_exception());
      }
      host.Terminate();
      return 0;
    case TStartSwitch::Normal: break;
  }
  return RunInstance(platform, host, folder);
}

}  // namespace corvelle
