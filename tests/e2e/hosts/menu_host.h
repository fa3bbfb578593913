/*
 * Names the control window's class, the tray icon ID that menu_host.exe gives its own icon and
 * also sets as the list's excluded icon, and the messages tests send it, numbered up from WM_APP.
 */
#pragma once
// The messages that menu_host.exe answers (told in menu_host.cpp).

#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

inline constexpr const char* kMenuHostClass = "CorvelleMenuHost";
inline constexpr std::uint32_t kMenuHostOwnIconID = 6454667;

inline constexpr UINT kMenuHostListWindow = WM_APP + 1;
inline constexpr UINT kMenuHostCount = WM_APP + 2;
inline constexpr UINT kMenuHostHide = WM_APP + 3;
inline constexpr UINT kMenuHostAutoHide = WM_APP + 4;
inline constexpr UINT kMenuHostMenuOpen = WM_APP + 5;
// The answer packs x in the low 16 bits and y above them: an item centred at (120, 45) answers 120
// | 45 << 16.
inline constexpr UINT kMenuHostItemPoint = WM_APP + 6;
inline constexpr UINT kMenuHostPopups = WM_APP + 7;
inline constexpr UINT kMenuHostSelected = WM_APP + 8;

}  // namespace corvelle::e2e
