#pragma once
// Where the test programs find the tools and put their scratch files.

#include <string>
#include <string_view>

#include "platform/win32/strings.h"

namespace corvelle::e2e {

// The built programs live together: `name` in the folder of the running exe.
std::string ToolPath(std::string_view name);

// The tray client the suites drive: trayclient.exe, or the 64-bit
// trayclient64.exe when the environment sets CORVELLE_E2E_CLIENT64=1 (the
// hook's suite runs so in the 64-bit prefix), with the hook library that
// enters its processes.
bool ClientIs64Bit();
std::string ClientName();
std::string ClientHookLibraryName();

// A fresh file name in the temporary folder, unique within this run; nothing
// is created.
std::string TempFilePath(std::string_view stem, std::string_view extension);

// UTF-8 <-> UTF-16, for paths and texts that cross the W API.
using win32::Narrow;
using win32::Widen;

}  // namespace corvelle::e2e
