#pragma once
// The framework's canvas over a GDI device context, in the font of the
// system's dialogs.

#include "platform/win32/win32_api.h"

#include <string_view>

#include "framework/canvas.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {

// The font owner-drawn controls write in: the system's message font at the
// DPI `window` is shown at (the screen's for none), never deleted.
HFONT GuiFont(HWND window = nullptr);

RECT ToRECT(const TRect& rect);

// Whether the user has the system's high-contrast colours on: owner-drawn
// parts then take the system's colours and frames instead of our pictures.
bool HighContrastOn();

// Draws on `dc`, which must outlive it, in `font`; text is written
// transparently in the window text colour until a call says otherwise.
class GdiCanvas final : public ICanvas {
 public:
  GdiCanvas(HDC dc, HFONT font);

  void SetBrushColor(TSystemColor color) override;
  void SetFontColor(TSystemColor color) override;
  void FillRect(const TRect& rect) override;
  void DrawBitmapAnd(std::string_view name, const TRect& rect) override;
  void DrawIcon(IconHandle icon, const TRect& rect) override;
  void TextRect(const TRect& clip, int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) override;
  void DrawFocusRect(const TRect& rect) override;
  void DrawCheckBox(std::string_view image, TCheckBoxState state, const TRect& rect) override;

 private:
  HDC dc_;
  SelectedObject font_;
  HBRUSH brush_ = ::GetSysColorBrush(COLOR_WINDOW);
};

}  // namespace corvelle::win32
