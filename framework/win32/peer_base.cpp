// The base of every peer: mirroring the state all controls share, and
// finding a window's peer again.

#include "platform/win32/win32_api.h"

#include <set>

#include "framework/win32/peer_base.h"

namespace corvelle::win32 {
namespace {

// The peers alive in this process.
std::set<const PeerBase*>& LivePeers() {
  // The set holds only addresses; each peer adds itself in its constructor and erases itself in
  // its destructor, so membership tells `Of` whether a pointer read back from a window property
  // still names a live peer.
  static std::set<const PeerBase*> peers;
  return peers;
}

}  // namespace

std::string WindowText(HWND window) {
  // GetWindowTextLengthA counts no terminator, so one extra byte is room for the null; the resize
  // then keeps only what was copied, e.g. length 5 gives a buffer of 6, the copy returns 5, and
  // the string ends with size 5.
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

PeerBase::PeerBase(TControl& control) : control_(control) { LivePeers().insert(this); }

PeerBase::~PeerBase() {
  LivePeers().erase(this);
  // The window may outlive the peer, so it must stop naming it; `Of` would reject the address
  // anyway, but only while no new peer reuses it.
  if (hwnd_ != nullptr) ::RemovePropA(hwnd_, kPeerProperty);
}

void PeerBase::Changed(TChange what) {
  // Before `Attach` there is no window to write to; the state reaches a new window later through
  // `ApplyAll`.
  if (hwnd_ == nullptr) return;
  // The guard restores the earlier flag on exit, so a nested `Changed` leaves it set until the
  // outermost call returns.
  const Mirroring mirroring(*this);
  switch (what) {
    case TChange::Caption: ::SetWindowTextA(hwnd_, control_.Caption().c_str()); break;
    case TChange::Visible: ::ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE); break;
    case TChange::Enabled: ::EnableWindow(hwnd_, control_.Enabled()); break;
    case TChange::Hint: ShowHint(control_, hwnd_, control_.Hint()); break;
    case TChange::Bounds:
      ::MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height(),
                   TRUE);
      break;
    // Kinds not shared by all controls (a range, a value, a position) go to the derived peer.
    default: ChangedOwn(what); break;
  }
}

void PeerBase::AfterKeyUp(UINT message, WPARAM key) {
  // The cast keeps only the low 16 bits of the key's wParam.
  std::uint16_t code = static_cast<std::uint16_t>(key);
  control_.KeyUp(message, code, CurrentShiftState());
}

PeerBase* PeerBase::Of(HWND window) {
  if (window == nullptr) return nullptr;
  auto* peer = static_cast<PeerBase*>(::GetPropA(window, kPeerProperty));
  // The property may be null or left from a freed peer, so membership is tested before any
  // dereference; the handle comparison turns away a window whose property names some other
  // window's peer.
  if (LivePeers().count(peer) == 0 || peer->hwnd_ != window) return nullptr;
  return peer;
}

void PeerBase::Attach(HWND window) {
  // `hwnd_` is set before the property so that `Of` finds the two matching as soon as the property
  // exists.
  hwnd_ = window;
  ::SetPropA(hwnd_, kPeerProperty, this);
}

void PeerBase::ApplyAll() {
  Changed(TChange::Caption);
  Changed(TChange::Enabled);
  // Bounds are written only when the control has a size; a 0×0 control leaves the window at the
  // geometry it was made with.
  if (control_.Width() > 0 || control_.Height() > 0) Changed(TChange::Bounds);
}

HWND PeerBase::ParentWindow() const {
  // Null when there is no parent or its window has no live peer; otherwise the child goes into the
  // parent peer's `ClientWindow`, which a derived peer may point elsewhere than its own window.
  auto* parent = control_.Parent() != nullptr ? Of(ToHwnd(control_.Parent()->Handle())) : nullptr;
  return parent != nullptr ? parent->ClientWindow() : nullptr;
}

}  // namespace corvelle::win32
