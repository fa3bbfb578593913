#pragma once
// Text across the W API, and a file's bytes as a string.

#include <string>
#include <string_view>

#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

// Between `codePage` (UTF-8 unless told) and UTF-16; empty when the system
// cannot convert.
std::wstring Widen(std::string_view text, UINT codePage = CP_UTF8);
std::string Narrow(std::wstring_view text, UINT codePage = CP_UTF8);

// Everything from the file's current position to its end. The caller keeps
// the file (borrowed here).
std::string ReadAll(HANDLE file);

}  // namespace corvelle::win32
