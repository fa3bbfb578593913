#pragma once
// The messages that intake_host.exe answers (told in intake_host.cpp).

#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

inline constexpr const char* kHostClass = "CorvelleIntakeHost";
inline constexpr std::uint32_t kOwnTrayIconID = 6454667;

inline constexpr UINT kHostListWindow = WM_APP + 1;
inline constexpr UINT kHostCount = WM_APP + 2;
inline constexpr UINT kHostHide = WM_APP + 3;
inline constexpr UINT kHostShow = WM_APP + 4;
inline constexpr UINT kHostClick = WM_APP + 5;
inline constexpr UINT kHostState = WM_APP + 6;
inline constexpr UINT kHostOwner = WM_APP + 7;
inline constexpr UINT kHostId = WM_APP + 8;
inline constexpr UINT kHostEventCount = WM_APP + 9;
inline constexpr UINT kHostEvent = WM_APP + 10;

// HostEvent's answer: the kind (TQvOwnedTrayIconOper, or after-delete) in
// bits 16 and up, the index in the low 16 bits, and the validity bit.
inline constexpr LRESULT kEventAfterDelete = 3;
inline constexpr LRESULT kEventValid = LRESULT{1} << 24;

}  // namespace corvelle::e2e
