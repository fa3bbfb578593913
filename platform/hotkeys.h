#pragma once
// System-wide hot keys (user32 RegisterHotKey/UnregisterHotKey). The system
// posts WM_HOTKEY with the identifier as wParam to the window that registered.

#include <cstdint>

#include "platform/types.h"

namespace corvelle {

class IHotKeys {
 public:
  virtual ~IHotKeys() = default;

  // False when the system refuses: the combination already belongs to another
  // registration (of any program) or is not acceptable.
  virtual bool RegisterHotKey(WindowHandle window, std::int32_t id, std::uint32_t modifiers,
                              std::uint32_t virtualKey) = 0;
  // False when `window` holds no registration under `id`.
  virtual bool UnregisterHotKey(WindowHandle window, std::int32_t id) = 0;
};

}  // namespace corvelle
