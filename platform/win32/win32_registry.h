#pragma once

#include "platform/registry.h"

namespace corvelle::win32 {

class Win32Registry final : public IRegistry {};

}  // namespace corvelle::win32
