#pragma once
// The DPI a window is shown at and the system's fonts at a DPI, for a
// program that declares itself aware of each monitor's DPI. Where the system
// predates those calls, the screen's one DPI stands for every window's.

#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

// The DPI of `window` (GetDpiForWindow); the screen's where that call is
// missing or the handle is no window.
int WindowDpi(HWND window);

// The system's message font (the font of dialogs and controls) at `dpi`:
// made once per DPI and kept for the life of the process, never deleted by
// its users.
HFONT MessageFont(int dpi);
// The same font for the window `window` is shown in.
inline HFONT MessageFontFor(HWND window) { return MessageFont(WindowDpi(window)); }

// The system's menu font at `dpi`, regular or bold (a menu's default
// item); kept as MessageFont's are.
HFONT MenuFontForDpi(int dpi, bool bold);

}  // namespace corvelle::win32
