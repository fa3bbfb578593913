#include "framework/win32/gdi_canvas.h"

#include <algorithm>
#include <cstdlib>

#include "framework/win32/resource_images.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handle_cast.h"

namespace corvelle::win32 {

HFONT GuiFont(HWND window) { return MessageFontFor(window); }

RECT ToRECT(const TRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

GdiCanvas::GdiCanvas(HDC dc, HFONT font) : dc_(dc), font_(dc, font) {
  ::SetBkMode(dc_, TRANSPARENT);
  ::SetTextColor(dc_, ::GetSysColor(COLOR_WINDOWTEXT));
}

void GdiCanvas::SetBrushColor(TSystemColor color) {
  brush_ = ::GetSysColorBrush(static_cast<int>(color));
}

void GdiCanvas::SetFontColor(TSystemColor color) {
  ::SetTextColor(dc_, ::GetSysColor(static_cast<int>(color)));
}

void GdiCanvas::FillRect(const TRect& rect) {
  const RECT r = ToRECT(rect);
  ::FillRect(dc_, &r, brush_);
}

void GdiCanvas::DrawBitmapAnd(std::string_view name, const TRect& rect) {
  HBITMAP bitmap = ResourceBitmap(name);
  if (bitmap == nullptr) return;
  BITMAP info{};
  ::GetObjectA(bitmap, sizeof info, &info);
  const UniqueMemoryDc source(::CreateCompatibleDC(dc_));
  const SelectedObject selected(source.get(), bitmap);
  ::StretchBlt(dc_, rect.left, rect.top, rect.Width(), rect.Height(), source.get(), 0, 0,
               info.bmWidth, info.bmHeight, SRCAND);
}

void GdiCanvas::DrawIcon(IconHandle icon, const TRect& rect) {
  ::DrawIconEx(dc_, rect.left, rect.top, ToHicon(icon), rect.Width(), rect.Height(), 0, nullptr,
               DI_NORMAL);
}

void GdiCanvas::TextRect(const TRect& clip, int x, int y, std::string_view text) {
  const RECT r = ToRECT(clip);
  ::ExtTextOutA(dc_, x, y, ETO_CLIPPED, &r, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void GdiCanvas::DrawFocusRect(const TRect& rect) {
  const RECT r = ToRECT(rect);
  // The frame is drawn by inverting: black and white text colours make it
  // show on any background.
  ::SetTextColor(dc_, RGB(0, 0, 0));
  ::SetBkColor(dc_, RGB(255, 255, 255));
  ::DrawFocusRect(dc_, &r);
}

void GdiCanvas::DrawCheckBox(std::string_view image, TCheckBoxState state, const TRect& rect) {
  // Our bitmaps are black on white at 96 DPI (a row there is a pixel taller
  // than they are): they vanish on a dark background and turn uneven when
  // stretched to a row at another DPI. There the system draws its own box,
  // in the user's colours, at the row's size.
  BITMAP info{};
  const HBITMAP bitmap = ResourceBitmap(image);
  const bool fits = bitmap != nullptr && ::GetObjectA(bitmap, sizeof info, &info) != 0 &&
                    std::abs(info.bmWidth - rect.Width()) <= 1 &&
                    std::abs(info.bmHeight - rect.Height()) <= 1;
  if (fits && !HighContrastOn()) {
    DrawBitmapAnd(image, rect);
    return;
  }
  RECT r = ToRECT(rect);
  const int inset = std::max(1, rect.Height() / 8);
  ::InflateRect(&r, -inset, -inset);
  UINT look = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (state == TCheckBoxState::cbChecked) look |= DFCS_CHECKED;
  if (state == TCheckBoxState::cbGrayed) look = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
  ::DrawFrameControl(dc_, &r, DFC_BUTTON, look);
}

bool HighContrastOn() {
  HIGHCONTRASTA contrast{};
  contrast.cbSize = sizeof contrast;
  if (!::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) return false;
  return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

int GdiCanvas::TextWidth(std::string_view text) {
  SIZE size{};
  ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace corvelle::win32
