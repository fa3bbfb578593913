#pragma once
// The modifier keys and mouse buttons held, as the framework's TShiftState.

#include "platform/win32/win32_api.h"

#include "framework/sets.h"

namespace corvelle::win32 {

// Shift, Ctrl and Alt as the thread's input state has them now (the state of
// the message being handled, not of the keyboard itself).
TShiftState CurrentShiftState();

// The keys and buttons of a mouse message's wParam (MK_...), and Alt, which
// mouse messages do not carry.
TShiftState MouseShiftState(WPARAM keys);

}  // namespace corvelle::win32
