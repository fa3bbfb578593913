/*
 * Finds the DPI a window is shown at and builds the system's message and menu fonts at a given
 * DPI. WindowDpi asks GetDpiForWindow where user32 exports it, else the screen's LOGPIXELSY, else
 * 96. MessageFont and MenuFontForDpi both go through CachedFont, which keeps each font made, keyed
 * by DPI and kind, for the rest of the process. A font that cannot be made is not kept: the stock
 * GUI font is handed back instead, and the next call for that key tries again.
 */
#include "platform/win32/dpi.h"

#include <cstddef>
#include <map>
#include <tuple>

#include "platform/win32/handles.h"

namespace corvelle::win32 {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// Looked up once: systems before Windows 10 have neither.
template <typename Function>
Function User32Function(const char* name) {
  // GetModuleHandleA loads nothing, so this finds user32 only if it is already in the process; a
  // null module or a missing export gives a null function.
  const HMODULE user32 = ::GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

int ScreenDpi() {
  const WindowDc screen(nullptr);
  if (!screen) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
  // A device context that reports no positive DPI counts as the default 96.
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The fonts of the system's metrics at `dpi`. Where the system cannot give
// them for a DPI, those of the screen's DPI are scaled to it.
bool MetricsForDpi(int dpi, NONCLIENTMETRICSW& metrics) {
  static const auto forDpi =
      User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
  // Systems before Vista know the record without its last field.
  for (const UINT size :
       {UINT{sizeof(metrics)}, UINT{offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)}}) {
    // Cleared on each try, so nothing left from a refused call reaches the next one.
    metrics = {};
    metrics.cbSize = size;
    if (forDpi != nullptr &&
        forDpi(SPI_GETNONCLIENTMETRICS, size, &metrics, 0, static_cast<UINT>(dpi))) {
      return true;
    }
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0)) {
      const int screen = ScreenDpi();
      for (LOGFONTW* font : {&metrics.lfMessageFont, &metrics.lfMenuFont}) {
        // MulDiv rounds the scaled size: a height of -12 at a screen DPI of 96 becomes MulDiv(-12,
        // 144, 96) = -18 at 144.
        font->lfHeight = ::MulDiv(font->lfHeight, dpi, screen);
        font->lfWidth = ::MulDiv(font->lfWidth, dpi, screen);
      }
      return true;
    }
  }
  return false;
}

enum class FontKind { Message, Menu, BoldMenu };

HFONT CachedFont(int dpi, FontKind kind) {
  // Normalized before the key is made, so 0 and negative DPIs share the entry for 96.
  if (dpi <= 0) dpi = USER_DEFAULT_SCREEN_DPI;
  // Entries are never erased, so every handle returned from here stays valid until the process
  // ends.
  static std::map<std::tuple<int, FontKind>, UniqueFont> fonts;
  const auto key = std::make_tuple(dpi, kind);
  if (const auto found = fonts.find(key); found != fonts.end()) return found->second.get();
  NONCLIENTMETRICSW metrics{};
  UniqueFont font;
  if (MetricsForDpi(dpi, metrics)) {
    // The bold menu font starts from the menu font's description.
    LOGFONTW description = kind == FontKind::Message ? metrics.lfMessageFont : metrics.lfMenuFont;
    if (kind == FontKind::BoldMenu) description.lfWeight = FW_BOLD;
    font.reset(::CreateFontIndirectW(&description));
  }
  // Without the system's metrics, the dialogs' stock font stands in.
  if (!font) return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  return fonts.emplace(key, std::move(font)).first->second.get();
}

}  // namespace

int WindowDpi(HWND window) {
  static const auto forWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (forWindow != nullptr && window != nullptr) {
    // A zero answer, as for a handle that is no window, falls through to the screen's DPI.
    if (const UINT dpi = forWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

HFONT MessageFont(int dpi) { return CachedFont(dpi, FontKind::Message); }

HFONT MenuFontForDpi(int dpi, bool bold) {
  return CachedFont(dpi, bold ? FontKind::BoldMenu : FontKind::Menu);
}

}  // namespace corvelle::win32
