#pragma once

#include "platform/modules.h"

namespace corvelle::fake {

class FakeModules final : public IModules {};

}  // namespace corvelle::fake
