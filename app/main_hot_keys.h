#pragma once
// The main window's three global hot keys: where each sits in hkMain's
// collection, and the combination the program ships with.

#include <cstddef>

#include "framework/sets.h"
#include "support/hotkey.h"

namespace corvelle {

// In the order hkMain's collection holds them.
enum class MainHotKey : std::size_t { ShowMainWindow = 0, ShowTrayMenu = 1, MinimizeToTray = 2 };

// Ctrl+Alt+H, Ctrl+Alt+I, Ctrl+Alt+M.
inline constexpr TShortCut DefaultShowMainWindowHotKey = 49224;
inline constexpr TShortCut DefaultShowTrayMenuHotKey = 49225;
inline constexpr TShortCut DefaultMinimizeToTrayHotKey = 49229;

inline TQvHotKey& HotKeyOf(TQvHotKeys& hotKeys, MainHotKey key) {
  return hotKeys.HotKeys().Items(static_cast<std::size_t>(key));
}

}  // namespace corvelle
