#pragma once

#include "platform/kernel_objects.h"

namespace corvelle::fake {

class FakeKernelObjects final : public IKernelObjects {};

}  // namespace corvelle::fake
