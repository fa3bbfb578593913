#pragma once
// Bitmaps of the program's resources, loaded once and kept for the life of
// the process: as they are, for drawing with SRCAND, and laid on a system
// colour, for the controls and menus that show an image list's picture.

#include <string_view>

#include "platform/win32/win32_api.h"

namespace corvelle::win32 {

// The bitmap resource `name` of the program; null when there is none.
HBITMAP ResourceBitmap(std::string_view name);

// The bitmap resource `name` with its white pixels in the system colour
// `background` (a COLOR_* index), as drawing it with SRCAND on that colour
// shows it; null when there is no such resource.
HBITMAP ResourceImageOn(std::string_view name, int background);

}  // namespace corvelle::win32
