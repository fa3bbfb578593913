#pragma once
// The system headers of the Win32 layer, with the settings they are built
// under. Include platform/win32/win32_api.h instead: it takes back the macros
// that clash with the core's names. Only the check of the core's numbers
// against the SDK's (sdk_numbers_check.cpp) needs the macros themselves.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>
