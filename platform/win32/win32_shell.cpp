#include "platform/win32/win32_shell.h"

#include "platform/win32/win32_api.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_kernel_objects.h"

namespace corvelle::win32 {
namespace {

class Win32Process final : public IProcess {
 public:
  explicit Win32Process(UniqueProcess handle) : handle_(std::move(handle)) {}
  WaitResult Wait(std::uint32_t timeoutMs) override {
    switch (::WaitForSingleObject(handle_.get(), timeoutMs)) {
      case WAIT_OBJECT_0: return WaitResult::kSignaled;
      case WAIT_TIMEOUT: return WaitResult::kTimeout;
      default: return WaitResult::kFailed;
    }
  }
  WaitResult WaitAnswering(std::uint32_t timeoutMs) override {
    return WaitAnsweringSentMessages(handle_.get(), timeoutMs);
  }

 private:
  UniqueProcess handle_;
};

}  // namespace

// The number of workers still running, and an event that is set while it is
// zero; the two change together under the lock.
struct Win32Shell::Workers {
  std::mutex mutex;
  std::size_t running = 0;
  UniqueEvent idle{::CreateEventA(nullptr, TRUE, TRUE, nullptr)};

  void Enter() {
    std::lock_guard lock(mutex);
    if (running++ == 0) ::ResetEvent(idle.get());
  }
  void Leave() {
    std::lock_guard lock(mutex);
    if (--running == 0) ::SetEvent(idle.get());
  }
};

Win32Shell::Win32Shell() : workers_(std::make_shared<Workers>()) {
  if (!workers_->idle) throw std::runtime_error("no event for the shell's workers");
}

bool Win32Shell::WaitForWorkers(std::uint32_t timeoutMs) {
  return WaitAnsweringSentMessages(workers_->idle.get(), timeoutMs) == WaitResult::kSignaled;
}

#ifndef _WIN64
static_assert(NOTIFYICONDATAA_V1_SIZE == NotifyIconData::kSize);
#endif

bool Win32Shell::NotifyIcon(std::uint32_t message, const NotifyIconData& data) {
  // Field by field: on x86-64 the system's record has 64-bit handles, while
  // the first-version size keeps the shell reading only these fields.
  NOTIFYICONDATAA record{};
  record.cbSize = NOTIFYICONDATAA_V1_SIZE;
  record.hWnd = ToHwnd(data.hWnd);
  record.uID = data.uID;
  record.uFlags = data.uFlags;
  record.uCallbackMessage = data.uCallbackMessage;
  record.hIcon = ToHicon(data.hIcon);
  std::memcpy(record.szTip, data.szTip, sizeof data.szTip);
  record.szTip[sizeof data.szTip - 1] = '\0';
  return ::Shell_NotifyIconA(message, &record) != FALSE;
}

bool Win32Shell::SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) {
  // The full record of the newest version: uVersion lies beyond the first
  // version's end, and every shell that knows versions knows this size.
  NOTIFYICONDATAA record{};
  record.cbSize = sizeof record;
  record.hWnd = ToHwnd(window);
  record.uID = id;
  record.uVersion = version;
  return ::Shell_NotifyIconA(NIM_SETVERSION, &record) != FALSE;
}

void Win32Shell::StartWorker(std::function<void()> work) {
  workers_->Enter();
  try {
    std::thread([work = std::move(work), workers = workers_]() mutable {
      try {
        work();
      } catch (...) {
        // A worker's outcome is never observed, and an exception must not
        // end the program.
      }
      // What the work holds goes before the worker counts itself out: after
      // that, the shell it refers to may be gone.
      work = nullptr;
      workers->Leave();
    }).detach();
  } catch (const std::exception&) {
    // No thread could be made: the call is lost, as a failed call would be.
    workers_->Leave();
  }
}

bool Win32Shell::ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                              std::string_view parameters, std::string_view directory,
                              int showCommand) {
  const std::string verbText(verb);
  const std::string fileText(file);
  const std::string parametersText(parameters);
  const std::string directoryText(directory);
  const HINSTANCE result =
      ::ShellExecuteA(ToHwnd(owner), verbText.c_str(), fileText.c_str(),
                      parametersText.empty() ? nullptr : parametersText.c_str(),
                      directoryText.empty() ? nullptr : directoryText.c_str(), showCommand);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::unique_ptr<IProcess> Win32Shell::StartProcess(std::string_view file,
                                                   std::string_view parameters,
                                                   std::string_view directory) {
  // The program's own path, quoted, is the first argument, as every C
  // runtime expects it.
  std::string commandLine = "\"" + std::string(file) + "\"";
  if (!parameters.empty()) commandLine += " " + std::string(parameters);
  const std::string fileText(file);
  const std::string directoryText(directory);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessA(fileText.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directoryText.empty() ? nullptr : directoryText.c_str(), &startup,
                        &started)) {
    return nullptr;
  }
  const UniqueThread thread(started.hThread);
  return std::make_unique<Win32Process>(UniqueProcess(started.hProcess));
}

}  // namespace corvelle::win32
