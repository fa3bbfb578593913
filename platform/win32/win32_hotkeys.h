#pragma once

#include "platform/hotkeys.h"

namespace corvelle::win32 {

class Win32HotKeys final : public IHotKeys {};

}  // namespace corvelle::win32
