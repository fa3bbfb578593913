/*
 * Measures and shows a one-line hint: a peer, made on first need, does the measuring and showing,
 * and without one the size is estimated from the text's length in characters.
 */
#include "framework/hint_window.h"

#include <algorithm>

namespace corvelle {

IHintWindowPeer* THintWindow::HintPeer() {
  // The window is made when first needed, where there are real windows.
  if (Peer() == nullptr) CreatePeers();
  return dynamic_cast<IHintWindowPeer*>(Peer());
}

TRect THintWindow::CalcHintRect(int maxWidth, std::string_view text) {
  if (IHintWindowPeer* peer = HintPeer()) return peer->CalcHintRect(maxWidth, text);
  // The estimate without a peer: 6 pixels per character plus 6 for the frame, on one 17-pixel
  // line. For example, "Open" at a maxWidth of 100 gives 4 * 6 + 6 = 30 by 17.
  constexpr int kCharWidth = 6;
  constexpr int kFrame = 6;
  constexpr int kLineHeight = 17;
  return {0, 0, std::min(maxWidth, static_cast<int>(text.size()) * kCharWidth + kFrame),
          kLineHeight};
}

void THintWindow::ActivateHint(const TRect& rect, std::string text) {
  // Called only for its side effect: it makes the peer, if there can be one, before the caption
  // and bounds are set.
  HintPeer();
  SetCaption(std::move(text));
  SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
  SetVisible(true);
}

}  // namespace corvelle
