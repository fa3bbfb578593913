#pragma once
// Arranges for what may stay locked while Windows runs (the hook library,
// loaded into other programs, and the program's folder) to go at the next
// restart, and removes the logon entry, so that no logon starts a program
// that is gone. Nothing else is removed here.

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace corvelle {

inline constexpr char UninstallBatchName[] = "RorORAR.bat";
inline constexpr char UninstallValueName[] = "Unistall Corvelle";

// First the logon entry goes, from the machine's run key and the user's
// (a key this process may not write keeps it). Then, on
// the NT family: delete-at-reboot requests for the library and the folder.
// The older family: a batch file in the Windows folder that removes both,
// run once at the next start. Failures are not reported, except that a
// batch file that cannot be written throws std::runtime_error.
void UninstallCleanup(Platform& platform);

// The batch file's lines (without line ends) for a program folder (with or
// without its final backslash) and the Windows folder.
std::vector<std::string> UninstallBatchLines(std::string_view programFolder,
                                             std::string_view windowsFolder);

}  // namespace corvelle
