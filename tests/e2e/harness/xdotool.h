#pragma once
// Real X input for the Wine tests, through xdotool.

#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

// Runs xdotool with `arguments` (no single quotes in them); true when it
// exits with 0. Wine starts Unix programs but gives no handle to wait on, so
// a shell runs it, bounded, and leaves its exit code in a file that the
// test waits for.
bool Xdotool(const std::vector<std::string>& arguments);

// Types `keys` (xdotool's key names, "ctrl+alt+h") with `foreground` in
// front. X gives keys to the X window with the input focus: Wine's desktop
// window, in which the test's windows live, or the window titled `title`
// when it is an X window of its own.
bool TypeKeys(HWND foreground, const std::string& title, const std::string& keys);

}  // namespace corvelle::e2e
