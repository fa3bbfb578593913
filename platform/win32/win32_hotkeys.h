/*
 * Declares the user32-backed IHotKeys, where each hot key is identified by its window and id pair.
 */
#pragma once
// Global hot keys through user32.

#include "platform/hotkeys.h"

namespace corvelle::win32 {

class Win32HotKeys final : public IHotKeys {
 public:
  bool RegisterHotKey(WindowHandle window, std::int32_t id, std::uint32_t modifiers,
                      std::uint32_t virtualKey) override;
  bool UnregisterHotKey(WindowHandle window, std::int32_t id) override;
};

}  // namespace corvelle::win32
