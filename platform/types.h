#pragma once
// Plain numbers of the Windows API that the core speaks, defined once here.
// Handles travel as 32-bit values: window, icon and menu handles are 32-bit
// significant on both bitnesses of Windows.

#include <cstdint>
#include <functional>

namespace corvelle {

using WindowHandle = std::uint32_t;
using IconHandle = std::uint32_t;
using ColorRef = std::uint32_t;
using MenuHandle = std::uint32_t;

// Message parameters keep the width of WPARAM/LPARAM on the target.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// A window's message handler: returns the message's result.
using MessageHandler = std::function<LResult(std::uint32_t message, WParam wParam, LParam lParam)>;

namespace msg {
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUERYENDSESSION = 0x0011;
inline constexpr std::uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr std::uint32_t WM_DPICHANGED = 0x02E0;
inline constexpr std::uint32_t WM_COPYDATA = 74;
inline constexpr std::uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr std::uint32_t WM_GETICON = 0x007F;
inline constexpr std::uint32_t WM_SETICON = 0x0080;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_HOTKEY = 0x0312;
inline constexpr std::uint32_t WM_USER = 0x0400;

inline constexpr std::uint32_t WM_MOUSEMOVE = 512;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 513;
inline constexpr std::uint32_t WM_LBUTTONUP = 514;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 516;
inline constexpr std::uint32_t WM_RBUTTONUP = 517;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 518;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 519;
inline constexpr std::uint32_t WM_MBUTTONUP = 520;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 521;
inline constexpr std::uint32_t WM_MOUSEWHEEL = 522;
}  // namespace msg

namespace nim {
inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;
inline constexpr std::uint32_t NIM_SETVERSION = 4;

inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// The callback form of an owner that declared this version, and the
// follow-up messages the shell sends it after a selection.
inline constexpr std::uint32_t NOTIFYICON_VERSION_4 = 4;
inline constexpr std::uint32_t NIN_SELECT = msg::WM_USER + 0;
inline constexpr std::uint32_t NIN_KEYSELECT = msg::WM_USER + 1;
}  // namespace nim

namespace wnd {
inline constexpr std::uint32_t GW_OWNER = 4;
inline constexpr std::int32_t GWL_EXSTYLE = -20;
inline constexpr std::int32_t GCL_HICON = -14;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x80;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x40000;
inline constexpr std::uint32_t WS_EX_LAYERED = 0x80000;
inline constexpr std::uint32_t LWA_COLORKEY = 1;
inline constexpr std::uint32_t LWA_ALPHA = 2;
inline constexpr std::uint32_t RDW_INVALIDATE = 0x0001;
inline constexpr std::uint32_t RDW_ERASE = 0x0004;
inline constexpr std::uint32_t RDW_ALLCHILDREN = 0x0080;
inline constexpr std::uint32_t RDW_FRAME = 0x0400;
inline constexpr WParam ICON_SMALL = 0;
inline constexpr WParam ICON_BIG = 1;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr int SM_CYSCREEN = 1;
}  // namespace wnd

// Message-box flags and answers, and the help engine's commands.
namespace mb {
inline constexpr std::uint32_t MB_OK = 0x0000;
inline constexpr std::uint32_t MB_YESNO = 0x0004;
inline constexpr std::uint32_t MB_ICONSTOP = 0x0010;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x0020;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr std::uint32_t HELP_FINDER = 11;
}  // namespace mb

// Modifier flags of RegisterHotKey.
namespace hk {
inline constexpr std::uint32_t MOD_ALT = 1;
inline constexpr std::uint32_t MOD_CONTROL = 2;
inline constexpr std::uint32_t MOD_SHIFT = 4;
inline constexpr std::uint32_t MOD_WIN = 8;
}  // namespace hk

// Virtual-key codes.
namespace vk {
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_SHIFT = 16;
inline constexpr std::uint16_t VK_CONTROL = 17;
inline constexpr std::uint16_t VK_MENU = 18;
inline constexpr std::uint16_t VK_ESCAPE = 27;
inline constexpr std::uint16_t VK_SPACE = 32;
inline constexpr std::uint16_t VK_PRIOR = 33;
inline constexpr std::uint16_t VK_NEXT = 34;
inline constexpr std::uint16_t VK_END = 35;
inline constexpr std::uint16_t VK_HOME = 36;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_DOWN = 40;
}  // namespace vk

// The record WM_GETMINMAXINFO's lParam points to (MINMAXINFO): five points
// of two 32-bit coordinates each.
struct MinMaxInfo {
  std::int32_t reserved[2];
  std::int32_t maxSize[2];
  std::int32_t maxPosition[2];
  std::int32_t minTrackSize[2];
  std::int32_t maxTrackSize[2];
};

// A rectangle as the system passes one by pointer (RECT): WM_DPICHANGED's
// lParam points to the place the system suggests at the new DPI.
struct WinRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// Popup menus: the messages their owner window gets, the menu-item state
// flags, the message-filter hook's menu code and the system colours of menus.
namespace msg {
inline constexpr std::uint32_t WM_DRAWITEM = 0x002B;
inline constexpr std::uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr std::uint32_t WM_MENUSELECT = 0x011F;
inline constexpr std::uint32_t WM_ENTERIDLE = 0x0121;
inline constexpr std::uint32_t WM_ENTERMENULOOP = 0x0211;
inline constexpr std::uint32_t WM_EXITMENULOOP = 0x0212;
}  // namespace msg
namespace mnu {
inline constexpr std::uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr std::uint32_t MF_HILITE = 0x0080;
inline constexpr std::uint32_t MF_OWNERDRAW = 0x0100;
inline constexpr std::uint32_t MF_POPUP = 0x0010;
inline constexpr int MSGF_MENU = 2;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
}  // namespace mnu

// The copy-data block that WM_COPYDATA's lParam points to; same layout as
// the system's COPYDATASTRUCT on either bitness (checked in the Win32 layer).
struct CopyDataBlock {
  std::uintptr_t dwData;
  std::uint32_t cbData;
  const void* lpData;
};

}  // namespace corvelle
