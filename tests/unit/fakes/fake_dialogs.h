#pragma once

#include "platform/dialogs.h"

namespace corvelle::fake {

class FakeDialogs final : public IDialogs {};

}  // namespace corvelle::fake
