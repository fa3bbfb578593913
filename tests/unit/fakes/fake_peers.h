#pragma once
// Peers that record what their controls and menus told them, for tests of
// the framework and of the forms built on it.

#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/menus.h"
#include "framework/peer.h"

namespace corvelle::fake {

struct PeerEvent {
  std::string control;  // the control's name
  TChange what;
  bool operator==(const PeerEvent&) const = default;
};

struct MenuPopup {
  std::string menu;
  int x;
  int y;
  bool operator==(const MenuPopup&) const = default;
};

class FakePeerFactory final : public IPeerFactory {
 public:
  std::vector<std::string> created;  // names, in the order peers were made
  std::vector<PeerEvent> events;
  std::vector<MenuPopup> popups;
  // Runs while a menu is "open", as the user's actions inside its loop.
  std::function<void(TPopupMenu&)> whileOpen;

  std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
  std::unique_ptr<IMenuPeer> CreateMenuPeer(TPopupMenu& menu) override;

 private:
  WindowHandle nextHandle_ = 0x50000;
};

}  // namespace corvelle::fake
