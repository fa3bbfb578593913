#pragma once
// Real input, as the system gets it from the mouse and the keyboard: it goes
// to the thread whose window is in front, as the user's would.

#include "platform/win32/win32_api.h"

#include <initializer_list>
#include <vector>

namespace corvelle::e2e {

// Sends `inputs` in one call; false when the system took fewer.
bool SendInputs(std::vector<INPUT> inputs);
// A key going down, or up.
INPUT KeyInput(WORD key, bool up);
// A mouse event; a move goes to `at` in screen coordinates.
INPUT MouseInput(DWORD flags, POINT at = {});

// `keys` pressed in order and let go in the reverse order, as Ctrl+Alt+J is
// typed: {VK_CONTROL, VK_MENU, 'J'}.
bool PressKeys(std::initializer_list<WORD> keys);
// A click at `at`, in screen coordinates: the left button, or with
// MOUSEEVENTF_RIGHTDOWN/RIGHTUP the right one. Each button event carries the
// position: X moves Wine's pointer to where its own is whenever a window
// comes or goes under it, and a bare press or release would land there.
bool ClickAt(POINT at, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP);

}  // namespace corvelle::e2e
