// The Windows numbers the core writes out by hand (platform/types.h,
// platform/registry.h, platform/files.h: it includes no Windows header) held
// against the SDK's own definitions at compile time, so that a mistyped
// number fails the build of the Win32 layer instead of a message or a flag
// going astray at run time. A number added to those headers goes into the
// table below.
//
// The SDK defines these names as macros, and win32_api.h takes them back so
// that the core's declarations compile after it. So the core's headers come
// first, while no macro can rewrite them; then the system headers, whose
// values are captured under other names before win32_api.h undefines the
// macros; then the two are compared.

#include <cstdint>
#include <utility>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "platform/windows.h"

// The system headers as win32_api.h includes them, its macros still defined.
#include "platform/win32/sdk_headers.h"

// X(namespace of the core's constant, name shared with the SDK).
#define CORVELLE_SDK_NUMBERS(X)          \
  X(msg, WM_NULL)                        \
  X(msg, WM_DESTROY)                     \
  X(msg, WM_CLOSE)                       \
  X(msg, WM_QUERYENDSESSION)             \
  X(msg, WM_GETMINMAXINFO)               \
  X(msg, WM_DPICHANGED)                  \
  X(msg, WM_COPYDATA)                    \
  X(msg, WM_CONTEXTMENU)                 \
  X(msg, WM_GETICON)                     \
  X(msg, WM_SETICON)                     \
  X(msg, WM_KEYDOWN)                     \
  X(msg, WM_KEYUP)                       \
  X(msg, WM_SYSKEYDOWN)                  \
  X(msg, WM_SYSKEYUP)                    \
  X(msg, WM_COMMAND)                     \
  X(msg, WM_TIMER)                       \
  X(msg, WM_SYSCOMMAND)                  \
  X(msg, WM_HOTKEY)                      \
  X(msg, WM_USER)                        \
  X(msg, WM_MOUSEMOVE)                   \
  X(msg, WM_LBUTTONDOWN)                 \
  X(msg, WM_LBUTTONUP)                   \
  X(msg, WM_LBUTTONDBLCLK)               \
  X(msg, WM_RBUTTONDOWN)                 \
  X(msg, WM_RBUTTONUP)                   \
  X(msg, WM_RBUTTONDBLCLK)               \
  X(msg, WM_MBUTTONDOWN)                 \
  X(msg, WM_MBUTTONUP)                   \
  X(msg, WM_MBUTTONDBLCLK)               \
  X(msg, WM_MOUSEWHEEL)                  \
  X(msg, WM_DRAWITEM)                    \
  X(msg, WM_MEASUREITEM)                 \
  X(msg, WM_MENUSELECT)                  \
  X(msg, WM_ENTERIDLE)                   \
  X(msg, WM_ENTERMENULOOP)               \
  X(msg, WM_EXITMENULOOP)                \
  X(nim, NIM_ADD)                        \
  X(nim, NIM_MODIFY)                     \
  X(nim, NIM_DELETE)                     \
  X(nim, NIM_SETVERSION)                 \
  X(nim, NIF_MESSAGE)                    \
  X(nim, NIF_ICON)                       \
  X(nim, NIF_TIP)                        \
  X(nim, NOTIFYICON_VERSION_4)           \
  X(nim, NIN_SELECT)                     \
  X(nim, NIN_KEYSELECT)                  \
  X(wnd, GW_OWNER)                       \
  X(wnd, GWL_EXSTYLE)                    \
  X(wnd, GCL_HICON)                      \
  X(wnd, WS_EX_TOOLWINDOW)               \
  X(wnd, WS_EX_APPWINDOW)                \
  X(wnd, WS_EX_LAYERED)                  \
  X(wnd, LWA_COLORKEY)                   \
  X(wnd, LWA_ALPHA)                      \
  X(wnd, RDW_INVALIDATE)                 \
  X(wnd, RDW_ERASE)                      \
  X(wnd, RDW_ALLCHILDREN)                \
  X(wnd, RDW_FRAME)                      \
  X(wnd, ICON_SMALL)                     \
  X(wnd, ICON_BIG)                       \
  X(wnd, SW_HIDE)                        \
  X(wnd, SW_SHOWNORMAL)                  \
  X(wnd, SW_MINIMIZE)                    \
  X(wnd, SW_SHOWNA)                      \
  X(wnd, SW_RESTORE)                     \
  X(wnd, SC_MINIMIZE)                    \
  X(wnd, SC_CLOSE)                       \
  X(wnd, SM_CYSCREEN)                    \
  X(mb, MB_OK)                           \
  X(mb, MB_YESNO)                        \
  X(mb, MB_ICONSTOP)                     \
  X(mb, MB_ICONQUESTION)                 \
  X(mb, MB_ICONEXCLAMATION)              \
  X(mb, MB_DEFBUTTON2)                   \
  X(mb, IDOK)                            \
  X(mb, IDCANCEL)                        \
  X(mb, IDYES)                           \
  X(mb, IDNO)                            \
  X(mb, HELP_FINDER)                     \
  X(hk, MOD_ALT)                         \
  X(hk, MOD_CONTROL)                     \
  X(hk, MOD_SHIFT)                       \
  X(hk, MOD_WIN)                         \
  X(vk, VK_RETURN)                       \
  X(vk, VK_SHIFT)                        \
  X(vk, VK_CONTROL)                      \
  X(vk, VK_MENU)                         \
  X(vk, VK_ESCAPE)                       \
  X(vk, VK_SPACE)                        \
  X(vk, VK_PRIOR)                        \
  X(vk, VK_NEXT)                         \
  X(vk, VK_END)                          \
  X(vk, VK_HOME)                         \
  X(vk, VK_UP)                           \
  X(vk, VK_DOWN)                         \
  X(mnu, MF_BYCOMMAND)                   \
  X(mnu, MF_HILITE)                      \
  X(mnu, MF_OWNERDRAW)                   \
  X(mnu, MF_POPUP)                       \
  X(mnu, MSGF_MENU)                      \
  X(mnu, COLOR_MENU)                     \
  X(mnu, COLOR_MENUTEXT)                 \
  X(mnu, COLOR_HIGHLIGHT)                \
  X(mnu, COLOR_HIGHLIGHTTEXT)            \
  X(reg, KEY_QUERY_VALUE)                \
  X(reg, KEY_SET_VALUE)                  \
  X(reg, KEY_CREATE_SUB_KEY)             \
  X(reg, KEY_ENUMERATE_SUB_KEYS)         \
  X(reg, DELETE)                         \
  X(reg, KEY_READ)                       \
  X(reg, KEY_ALL_ACCESS)                 \
  X(reg, REG_SZ)                         \
  X(reg, REG_EXPAND_SZ)                  \
  X(reg, REG_BINARY)                     \
  X(reg, REG_DWORD)                      \
  X(reg, ERROR_SUCCESS)                  \
  X(reg, ERROR_FILE_NOT_FOUND)           \
  X(reg, ERROR_ACCESS_DENIED)            \
  X(reg, ERROR_INVALID_HANDLE)           \
  X(reg, ERROR_KEY_DELETED)              \
  X(movefile, MOVEFILE_REPLACE_EXISTING) \
  X(movefile, MOVEFILE_DELAY_UNTIL_REBOOT)

// 64-bit headers name the class icon's index GCLP_HICON alone (the number is
// the same): the core's GCL_HICON stands for either.
#ifndef GCL_HICON
#define GCL_HICON GCLP_HICON
#endif

namespace corvelle::win32::sdk {

#define CORVELLE_CAPTURE(space, name) inline constexpr auto k##name = name;
CORVELLE_SDK_NUMBERS(CORVELLE_CAPTURE)
#undef CORVELLE_CAPTURE

// The predefined registry keys are pointer casts, which no constant
// expression allows; while they are captured, HKEY stands for an integer of
// the same width, so that the SDK's own expression gives its number.
#define HKEY std::uintptr_t
inline constexpr std::uintptr_t kHKEY_CURRENT_USER = HKEY_CURRENT_USER;
inline constexpr std::uintptr_t kHKEY_LOCAL_MACHINE = HKEY_LOCAL_MACHINE;
#undef HKEY

}  // namespace corvelle::win32::sdk

#include "platform/win32/win32_api.h"

namespace corvelle::win32 {
namespace {

// std::cmp_equal: the same number, whatever the signedness and width of
// either side.
#define CORVELLE_CHECK(space, name)                                  \
  static_assert(std::cmp_equal(corvelle::space::name, sdk::k##name), \
                #name " differs from the SDK's");
CORVELLE_SDK_NUMBERS(CORVELLE_CHECK)
#undef CORVELLE_CHECK

// The core's roots are the 32-bit numbers; the Win32 registry hands them to
// the system sign-extended to the pointer's width, as the SDK defines them.
constexpr std::uintptr_t AsHkeyNumber(RegKeyHandle root) {
  return static_cast<std::uintptr_t>(
      static_cast<std::intptr_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(root))));
}
static_assert(AsHkeyNumber(reg::HKEY_CURRENT_USER) == sdk::kHKEY_CURRENT_USER,
              "HKEY_CURRENT_USER differs from the SDK's");
static_assert(AsHkeyNumber(reg::HKEY_LOCAL_MACHINE) == sdk::kHKEY_LOCAL_MACHINE,
              "HKEY_LOCAL_MACHINE differs from the SDK's");

}  // namespace
}  // namespace corvelle::win32

#undef CORVELLE_SDK_NUMBERS
