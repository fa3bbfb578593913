#pragma once

#include "platform/files.h"

namespace corvelle::win32 {

class Win32Files final : public IFiles {};

}  // namespace corvelle::win32
