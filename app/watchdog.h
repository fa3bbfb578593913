#pragma once
// The watchdog's side (corvelle-watchdog.exe, app/win32/watchdog_main.cpp):
// what it does once the instance it watched has ended.

#include <cstddef>
#include <span>

#include "platform/platform.h"

namespace corvelle {

// After a normal end: nothing. Otherwise, for every window the block names
// that still exists in the same process: shown again as the instance's own
// exit shows it, and its icon removed from the notification area (its owner,
// the instance's window, is gone, so no press on it would ever be answered).
// Then "TaskbarCreated" goes to every top-level window, so that the programs
// whose icons the instance held back add them again; the hook library lets
// those calls through now that the instance has gone. A block that is
// missing, foreign or damaged names no window; the broadcast still goes out.
void RestoreAfterInstance(Platform& platform, bool endedNormally, std::span<const std::byte> block);

}  // namespace corvelle
