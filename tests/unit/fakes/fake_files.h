#pragma once

#include "platform/files.h"

namespace corvelle::fake {

class FakeFiles final : public IFiles {};

}  // namespace corvelle::fake
