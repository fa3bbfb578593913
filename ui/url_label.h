#pragma once
// TQvURLLabel: a label that looks like a hyperlink and, when clicked, hands
// its address to the shell to open.

#include <cstdint>
#include <functional>
#include <string>

#include "framework/std_controls.h"
#include "platform/platform.h"
#include "tray/tray_icon.h"

namespace corvelle {

enum class TCursor : std::uint8_t { crDefault, crHandPoint };

struct TFontStyle {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const TFontStyle&) const = default;
};

// The parts of a control's font that a label changes.
struct TFont {
  ColorRef Color = 0;  // red in the low byte
  TFontStyle Style;
  bool operator==(const TFont&) const = default;
};

inline constexpr ColorRef MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
         (static_cast<ColorRef>(blue) << 16);
}

using TMouseEvent =
    std::function<void(TComponent& sender, TMouseButton button, TShiftState shift, int x, int y)>;

class TQvURLLabel : public TLabel {
 public:
  explicit TQvURLLabel(Platform& platform);
  std::string_view ClassName() const override { return "TQvURLLabel"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  const std::string& URL() const { return url_; }
  void SetURL(std::string url);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  void SetFontColor(ColorRef color);
  TCursor Cursor() const { return cursor_; }
  // Whether the label's background shows what lies behind it.
  bool Transparent = true;

  // A mouse button was released over the label: OnMouseUp, then the address
  // is opened when no key or other button is held.
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  TMouseEvent OnMouseUp;

 private:
  Platform& platform_;
  std::string url_;
  TFont font_;
  TCursor cursor_ = TCursor::crHandPoint;
};

}  // namespace corvelle
