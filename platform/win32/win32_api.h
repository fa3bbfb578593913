#pragma once
// The one way the Win32 layer includes the system headers: include this, never
// <windows.h> directly.
//
// The core names its operations and constants after the calls and numbers
// they stand for (SendMessage, GetClassName, msg::WM_COPYDATA, nim::NIM_ADD).
// The system headers define many of those names as macros, which would
// rewrite the core's declarations wherever a core header comes after them. So
// after the system headers, every such macro is undefined again (the list is
// generated from the core's headers at configure time). Win32 code therefore
// calls the explicit ...A/...W functions (SendMessageA), never the selectors.
// Constants of the namespaces brought in below keep working under their usual
// names; a system constant whose core twin has another type (the registry's
// predefined keys) has to be converted where it is used.

#include "platform/types.h"
#include "platform/win32/sdk_headers.h"

// Every core name that the system headers define as a macro, undefined.
#include "platform/win32/core_names.inc"

// The numbers the core shares with the system (WM_COPYDATA, NIM_ADD, ...)
// keep their usual spelling in Win32 code: they are now the core's constants,
// with the same values.
using namespace corvelle::msg;  // NOLINT(google-global-names-in-headers)
using namespace corvelle::nim;  // NOLINT(google-global-names-in-headers)
using namespace corvelle::wnd;  // NOLINT(google-global-names-in-headers)
using namespace corvelle::mb;   // NOLINT(google-global-names-in-headers)
using namespace corvelle::hk;   // NOLINT(google-global-names-in-headers)
using namespace corvelle::vk;   // NOLINT(google-global-names-in-headers)
using namespace corvelle::mnu;  // NOLINT(google-global-names-in-headers)
