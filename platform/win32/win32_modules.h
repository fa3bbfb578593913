#pragma once

#include "platform/modules.h"

namespace corvelle::win32 {

class Win32Modules final : public IModules {};

}  // namespace corvelle::win32
