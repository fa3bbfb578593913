#pragma once
// ICanvas: what an owner-drawn control draws on. The Win32 layer implements
// it over a device context; tests and benchmarks record the calls.

#include <cstdint>
#include <string_view>

#include "framework/geometry.h"
#include "platform/types.h"

namespace corvelle {

// System colours by their GetSysColor index.
enum class TSystemColor : std::uint8_t {
  clBtnFace = 15,
  clBtnShadow = 16,
  clGrayText = 17,
  clHighlight = 13,
  clHighlightText = 14,
  clWindow = 5,
  clWindowText = 8,
};

// The three looks of a check box.
enum class TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };

class ICanvas {
 public:
  virtual ~ICanvas() = default;

  // The colour FillRect paints with.
  virtual void SetBrushColor(TSystemColor color) = 0;
  // The colour TextOut writes in.
  virtual void SetFontColor(TSystemColor color) = 0;
  virtual void FillRect(const TRect& rect) = 0;
  // Stretches the bitmap resource `name` over `rect`, combined with what is
  // there by a bitwise AND (SRCAND): its white pixels leave the canvas as it
  // was.
  virtual void DrawBitmapAnd(std::string_view name, const TRect& rect) = 0;
  // Draws `icon` stretched to `rect` (DrawIconEx, normal drawing).
  virtual void DrawIcon(IconHandle icon, const TRect& rect) = 0;
  // Writes `text` with its top-left corner at (x, y) on a transparent
  // background, clipped to `clip`.
  virtual void TextRect(const TRect& clip, int x, int y, std::string_view text) = 0;
  // Width of `text` in pixels in the canvas's font.
  virtual int TextWidth(std::string_view text) = 0;
  // The dotted frame that shows where the keyboard focus is.
  virtual void DrawFocusRect(const TRect& /*rect*/) {}
  // A check box in `state`: the bitmap resource `image` as DrawBitmapAnd
  // draws it. A canvas may draw the system's own box instead where the
  // bitmap would not show (the system's high-contrast colours) or would be
  // stretched (a row at another DPI).
  virtual void DrawCheckBox(std::string_view image, TCheckBoxState /*state*/, const TRect& rect) {
    DrawBitmapAnd(image, rect);
  }
};

}  // namespace corvelle
