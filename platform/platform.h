#pragma once
// The seam between the portable core and the operating system. Core objects
// receive a Platform by reference from whoever creates them; the Win32 layer
// and the tests' in-memory fake each provide one.

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/hotkeys.h"
#include "platform/kernel_objects.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/timers.h"
#include "platform/windows.h"

namespace corvelle {

struct Platform {
  IWindows& windows;
  IShell& shell;
  ITimers& timers;
  ISystem& system;
  IRegistry& registry;
  IFiles& files;
  IKernelObjects& kernel;
  IModules& modules;
  IHotKeys& hotKeys;
  IDialogs& dialogs;
};

}  // namespace corvelle
