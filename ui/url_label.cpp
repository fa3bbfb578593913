/*
 * Implements the link label. It starts blue and underlined and keeps its address as a property. On
 * a button release it calls OnMouseUp first, then asks the shell to open the address unless the
 * address is blank or a key or button is held. Font changes reach the peer through Mirror.
 */
#include "ui/url_label.h"

#include <utility>

namespace corvelle {
namespace {

// Blanks and control characters, as the shell would not see them anyway.
std::string_view Trimmed(std::string_view text) {
  // Every byte at or below the space character counts as blank, so all control characters are
  // trimmed as well.
  auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TQvURLLabel::TQvURLLabel(Platform& platform) : platform_(platform) {
  font_.Color = MakeColor(0, 0, 255);
  font_.Style.Underline = true;
}

const TPropertyTable& TQvURLLabel::Table() {
  // The URL property chains onto TLabel's table and is set through SetURL.
  static const TPropertyTable table(
      &TLabel::Table(), {{"URL", TPropertyKind::String, [](TComponent& c, std::string v) {
                            static_cast<TQvURLLabel&>(c).SetURL(std::move(v));
                          }}});
  return table;
}

void TQvURLLabel::SetURL(std::string url) {
  // Setting the same address again does nothing.
  if (url == url_) return;
  url_ = std::move(url);
}

void TQvURLLabel::SetFont(const TFont& font) {
  // An equal font sends no change to the peer.
  if (font == font_) return;
  font_ = font;
  Mirror(TChange::Font);
}

void TQvURLLabel::SetFontColor(ColorRef color) {
  TFont font = font_;
  font.Color = color;
  SetFont(font);
}

void TQvURLLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
  // An address made only of blanks opens nothing, but OnMouseUp has already run by this point.
  if (Trimmed(url_).empty()) return;
  // A shift state holding any key or button cancels the open.
  if (!shift.Empty()) return;
  // The address as stored: the trimming only decides whether there is one.
  platform_.shell.ShellExecute(0, "open", url_, {}, {}, wnd::SW_SHOWNA);
}

}  // namespace corvelle
