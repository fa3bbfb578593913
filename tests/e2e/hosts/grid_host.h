/*
 * Names the class of the host's control window and the private messages that tests send it,
 * numbered up from WM_APP so that none falls among the system's own messages.
 */
#pragma once
// The messages that grid_host.exe answers (told in grid_host.cpp).

#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

inline constexpr const char* kGridHostClass = "CorvelleGridHost";

// The numbers follow one another, so a new message takes the next free offset, WM_APP + 11.
inline constexpr UINT kGridListWindow = WM_APP + 1;
inline constexpr UINT kGridCount = WM_APP + 2;
inline constexpr UINT kGridState = WM_APP + 3;
inline constexpr UINT kGridOwner = WM_APP + 4;
inline constexpr UINT kGridPartPoint = WM_APP + 5;
inline constexpr UINT kGridRow = WM_APP + 6;
inline constexpr UINT kGridRememberedPlace = WM_APP + 7;
inline constexpr UINT kGridFormWindow = WM_APP + 8;
inline constexpr UINT kGridSetState = WM_APP + 9;
inline constexpr UINT kGridDragging = WM_APP + 10;

// kGridState's answer.
inline constexpr LRESULT kGridHidden = 1;
inline constexpr LRESULT kGridAutoHide = 2;

}  // namespace corvelle::e2e
