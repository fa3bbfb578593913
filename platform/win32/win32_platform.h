#pragma once
// The real platform: one instance of every Win32 facility, handed to the core
// as one Platform.

#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_hotkeys.h"
#include "platform/win32/win32_kernel_objects.h"
#include "platform/win32/win32_modules.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_system.h"
#include "platform/win32/win32_timers.h"
#include "platform/win32/win32_windows.h"

namespace corvelle::win32 {

class Win32Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  // Notify workers still at work (a call queued with a delay, a re-add
  // queued just before the end) call the shell and the timers: they finish
  // before those go, so that their calls are made and none runs into a
  // destroyed object. A shell call that hangs past the bound is given up.
  ~Win32Platform() { shell_.WaitForWorkers(kWorkersBoundMs); }

  // Far above one shell call, which the taskbar answers or gives up within a
  // few seconds.
  static constexpr std::uint32_t kWorkersBoundMs = 10000;

  Platform& platform() { return platform_; }
  operator Platform&() { return platform_; }

 private:
  Win32Windows windows_;
  Win32Shell shell_;
  Win32Timers timers_;
  Win32System system_;
  Win32Registry registry_;
  Win32Files files_;
  Win32KernelObjects kernel_;
  Win32Modules modules_;
  Win32HotKeys hotKeys_;
  Win32Dialogs dialogs_;

  Platform platform_{windows_, shell_,  timers_,  system_,  registry_,
                     files_,   kernel_, modules_, hotKeys_, dialogs_};
};

}  // namespace corvelle::win32
