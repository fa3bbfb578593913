#pragma once
// The window the hook's block names now: where reports go. For programs
// that speak to a running instance as the hook does (the test client, the
// suites, the timing programs).

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <cstring>

#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {

// Null while no instance has made the block, or before it names a window.
inline HWND HookReportWindow() {
  const UniqueMapping block(::OpenFileMappingA(FILE_MAP_READ, FALSE, HookBlockName));
  if (!block) return nullptr;
  const UniqueView view(::MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, HookBlockSize));
  if (!view) return nullptr;
  std::uint32_t window = 0;
  std::memcpy(&window, view.get(), sizeof window);
  return ToHwnd(window);
}

}  // namespace corvelle::win32
