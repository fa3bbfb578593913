/*
 * Bundles one of each in-memory fake with a Platform wired to them, and converts to Platform& so
 * the bundle can be passed wherever the platform is wanted. AddProgramWindow registers a new
 * process with the system fake, taking IDs from 2000 upward, then adds a top-level window owned by
 * that process.
 */
#pragma once
// The whole platform in memory, for native tests.

#include "platform/platform.h"
#include "tests/unit/fakes/fake_dialogs.h"
#include "tests/unit/fakes/fake_files.h"
#include "tests/unit/fakes/fake_hotkeys.h"
#include "tests/unit/fakes/fake_kernel_objects.h"
#include "tests/unit/fakes/fake_modules.h"
#include "tests/unit/fakes/fake_registry.h"
#include "tests/unit/fakes/fake_shell.h"
#include "tests/unit/fakes/fake_system.h"
#include "tests/unit/fakes/fake_timers.h"
#include "tests/unit/fakes/fake_windows.h"

namespace corvelle::fake {

struct FakePlatform {
  FakeWindows windows;
  FakeShell shell;
  FakeTimers timers;
  FakeSystem system;
  FakeRegistry registry;
  FakeFiles files;
  FakeKernelObjects kernel;
  FakeModules modules;
  FakeHotKeys hotKeys;
  FakeDialogs dialogs;

  // The fakes are declared before `platform`, so they are built before it takes references to them
  // and destroyed after it.
  Platform platform{windows, shell,  timers,  system,  registry,
                    files,   kernel, modules, hotKeys, dialogs};

  operator Platform&() { return platform; }

  // A top-level window of a new process running `exeFile`.
  WindowHandle AddProgramWindow(const std::string& exeFile, std::string className = "TrayOwner",
                                std::string title = {}) {
    const std::uint32_t processId = nextProcessId_++;
    system.AddProcess(processId, exeFile);
    return windows.AddWindow(processId, std::move(className), std::move(title));
  }

 private:
  std::uint32_t nextProcessId_ = 2000;
};

}  // namespace corvelle::fake
