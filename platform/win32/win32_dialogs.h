#pragma once

#include "platform/dialogs.h"

namespace corvelle::win32 {

class Win32Dialogs final : public IDialogs {};

}  // namespace corvelle::win32
