/*
 * Thin helpers over IWindows: following a window's owner chain to the top, switching layered
 * transparency on or off, and reading a task window's caption and icon through TTaskWnd.
 */
#include "support/wnd_utils.h"

namespace corvelle {

WindowHandle GetRootOwner(Platform& platform, WindowHandle window) {
  // A null handle returns null without asking the system.
  if (window == 0) return 0;
  // A cycle cannot exist among real windows; the bound only keeps a broken
  // answer from the system from looping for ever.
  for (int depth = 0; depth < 4096; ++depth) {
    const WindowHandle owner = platform.windows.GetWindow(window, wnd::GW_OWNER);
    if (owner == 0) return window;
    window = owner;
  }
  // After 4096 steps, the last owner reached is returned.
  return window;
}

bool IsLayeringAvailable(Platform& platform) {
  return platform.windows.HasLayeredWindowAttributes();
}

void SetWindowAlpha(Platform& platform, WindowHandle window, bool useAlpha, std::uint8_t alpha,
                    bool useColorKey, ColorRef colorKey) {
  IWindows& windows = platform.windows;
  // Without layered-window support nothing changes, not even the style.
  if (!windows.HasLayeredWindowAttributes()) return;
  const auto exStyle = static_cast<std::uint32_t>(windows.GetWindowLong(window, wnd::GWL_EXSTYLE));
  if (useAlpha || useColorKey) {
    // The style is written only when the bit is missing.
    if ((exStyle & wnd::WS_EX_LAYERED) == 0) {
      windows.SetWindowLong(window, wnd::GWL_EXSTYLE,
                            static_cast<std::int32_t>(exStyle | wnd::WS_EX_LAYERED));
    }
    // Both colorKey and alpha are always passed; only the flagged ones take effect.
    const std::uint32_t flags =
        (useAlpha ? wnd::LWA_ALPHA : 0u) | (useColorKey ? wnd::LWA_COLORKEY : 0u);
    windows.SetLayeredWindowAttributes(window, colorKey, alpha, flags);
    return;
  }
  // Neither effect was asked for, so the layered style is removed and the window, its frame and
  // its children are repainted.
  windows.SetWindowLong(window, wnd::GWL_EXSTYLE,
                        static_cast<std::int32_t>(exStyle & ~wnd::WS_EX_LAYERED));
  windows.RedrawWindow(
      window, wnd::RDW_INVALIDATE | wnd::RDW_ERASE | wnd::RDW_ALLCHILDREN | wnd::RDW_FRAME);
}

std::string TTaskWnd::Caption() const { return platform_.windows.GetWindowText(Handle); }

const TIcon& TTaskWnd::Icon() {
  // icon_ is made once; its Handle is refreshed on every call.
  if (!icon_) icon_.emplace();
  const std::optional<LResult> answer = platform_.windows.SendMessageTimeout(
      Handle, msg::WM_GETICON, wnd::ICON_BIG, 0, ForeignWindowAnswerMs);
  // A timeout or a zero answer falls back to the class icon.
  auto icon = static_cast<IconHandle>(answer.value_or(0));
  if (icon == 0) icon = platform_.windows.GetClassLong(Handle, wnd::GCL_HICON);
  icon_->Handle = icon;
  return *icon_;
}

}  // namespace corvelle
