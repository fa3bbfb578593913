#pragma once
// Small stateless utilities shared by the whole program.

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/text.h"

namespace corvelle {

// Dir followed by Name, with exactly one backslash added when Dir does not
// already end in one. A leading backslash of Name is kept as it is.
std::string JoinPath(std::string_view dir, std::string_view name);

// The executable file of the process that owns `window`, as the system's
// process list reports it; empty when the window, its process or the process
// list cannot be had.
std::string GetExeNameOfWindow(Platform& platform, WindowHandle window);

// Whether the system is of the NT family.
bool IsWinNT(Platform& platform);

// The short form of `path`; empty when the system cannot produce one.
std::string GetShortPath(Platform& platform, std::string_view path);

// The file-name part of a path: what follows its last backslash, slash or colon.
std::string_view ExtractFileName(std::string_view path);
// The file name without its extension.
std::string_view ExtractFileBaseName(std::string_view path);
// Folder part including its last backslash (empty when there is none).
std::string_view ExtractFilePath(std::string_view path);

}  // namespace corvelle
