#pragma once
// THintWindow: a small window that shows one line of text next to the
// pointer, above every other window, without taking the focus. Its peer is a
// popup of its own; it belongs to no parent control.

#include <string>
#include <string_view>

#include "framework/control.h"
#include "framework/geometry.h"

namespace corvelle {

// What a hint window's peer measures.
class IHintWindowPeer {
 public:
  virtual ~IHintWindowPeer() = default;
  // The size `text` needs with its frame, wrapped at `maxWidth` pixels.
  virtual TRect CalcHintRect(int maxWidth, std::string_view text) = 0;
};

class THintWindow : public TControl {
 public:
  THintWindow() { SetInitialVisible(false); }
  std::string_view ClassName() const override { return "THintWindow"; }

  // The rectangle (at the origin) that `text` needs, no wider than
  // `maxWidth`; made as a peer measures it, or estimated without one.
  TRect CalcHintRect(int maxWidth, std::string_view text);
  // Shows `text` in `rect` (screen coordinates).
  void ActivateHint(const TRect& rect, std::string text);
  void ReleaseHandle() { SetVisible(false); }

 private:
  IHintWindowPeer* HintPeer();
};

}  // namespace corvelle
