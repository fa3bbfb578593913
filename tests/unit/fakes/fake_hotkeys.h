#pragma once

#include "platform/hotkeys.h"

namespace corvelle::fake {

class FakeHotKeys final : public IHotKeys {};

}  // namespace corvelle::fake
