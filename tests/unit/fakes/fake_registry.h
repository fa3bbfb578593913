#pragma once

#include "platform/registry.h"

namespace corvelle::fake {

class FakeRegistry final : public IRegistry {};

}  // namespace corvelle::fake
