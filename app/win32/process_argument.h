#pragma once
// The one argument of a helper program that the running instance starts with
// its own process ID (corvelle-watchdog.exe, corvelle-hook64.exe).

#include <cwchar>

#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

// The instance's process ID: the one argument, in decimal; 0 when it is not.
inline DWORD InstanceProcessIdArgument() {
  int count = 0;
  const UniqueArgv arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!arguments || count != 2) return 0;
  const wchar_t* text = arguments.get()[1];
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(text, &end, 10);
  if (end == text || *end != L'\0') return 0;
  return static_cast<DWORD>(value);
}

}  // namespace corvelle::win32
