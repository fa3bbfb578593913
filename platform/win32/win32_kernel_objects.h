#pragma once

#include "platform/kernel_objects.h"

namespace corvelle::win32 {

class Win32KernelObjects final : public IKernelObjects {};

}  // namespace corvelle::win32
