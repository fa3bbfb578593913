// corvelle-watchdog.exe PID: started by the running instance of Corvelle
// (app/watchdog_link.h), whose process ID it is given. It waits, without
// windows and without a timer, until the instance sets its end event (a
// normal exit) or its process ends. After anything but a normal exit it shows
// the windows the instance had sent to the tray again and asks every program
// to add its icons anew (app/watchdog.h). Either way it then ends.
//
// It holds the instance's process handle, its block and its end event, and
// nothing else of the program: not the mutex "Corvelle", not the instance
// marker, not the hook's switch, so that it neither keeps a later start from
// running nor keeps the hook reporting to a program that has gone.

#include <span>

#include "app/watchdog.h"
#include "app/watchdog_block.h"
#include "app/win32/process_argument.h"
#include "platform/process_contracts.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace corvelle::win32 {
namespace {

int Watch() {
  const DWORD processId = InstanceProcessIdArgument();
  if (processId == 0) return 1;
  // The process first: once it is held, its ID cannot go to another one, and
  // the objects named after it are the ones it made, as long as they exist.
  const UniqueProcess instance(::OpenProcess(SYNCHRONIZE, FALSE, processId));
  if (!instance) return 0;  // gone already, or never there: nothing to watch
  const UniqueEvent ended(
      ::OpenEventA(SYNCHRONIZE, FALSE, WatchdogEndEventName(processId).c_str()));
  Win32Platform win;
  const auto block =
      win.platform().kernel.OpenFileMapping(MapAccess::kRead, WatchdogBlockName(processId));
  const auto view = block ? block->MapViewOfFile(MapAccess::kRead, 0, 0) : nullptr;
  if (!ended || !view) return 0;  // not an instance that asked to be watched

  const HANDLE waitFor[] = {ended.get(), instance.get()};
  if (::WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_FAILED) return 1;
  // Set and ended both count as normal: the instance got as far as its end.
  const bool endedNormally = ::WaitForSingleObject(ended.get(), 0) == WAIT_OBJECT_0;
  RestoreAfterInstance(win, endedNormally, std::span<const std::byte>(view->Data(), view->Size()));
  return 0;
}

}  // namespace
}  // namespace corvelle::win32

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    return corvelle::win32::Watch();
  } catch (...) {
    // No one to tell: the program it served is gone.
    return 1;
  }
}
