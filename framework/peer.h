#pragma once
// Peers: what mirrors the state of a control or menu in a real window. The
// core keeps the state; a peer reads it from its control when told what
// changed. Real user input comes back through the control's user-change
// operations. Native tests run without peers or with recording ones.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/types.h"

namespace corvelle {

class TControl;
class TMenuItem;
class TPopupMenu;

// What changed in a control; the peer reads the new state from the control.
enum class TChange : std::uint8_t {
  Caption,
  Hint,
  Visible,
  Enabled,
  Bounds,
  Checked,     // check box
  Down,        // speed button
  Glyph,       // speed button
  Value,       // spin edit
  Range,       // spin edit and track bar: limits, step, ticks
  Position,    // track bar
  HotKey,      // hot-key edit: the combination
  Rules,       // hot-key edit: invalid combinations and their replacement
  Items,       // drop-down list
  ItemIndex,   // drop-down list
  ActivePage,  // page control
  Style,       // form: stay on top and the like
  Font,        // colour and style of the text
};

class IControlPeer {
 public:
  virtual ~IControlPeer() = default;
  // The real window; 0 where there is none.
  virtual WindowHandle Handle() const = 0;
  virtual void Changed(TChange what) = 0;
};

class IMenuPeer {
 public:
  virtual ~IMenuPeer() = default;
  // Shows the menu at screen point (x, y) and returns when it closes.
  virtual void Popup(int x, int y) = 0;
  // While the menu is open: the system menu that shows the sub-items of
  // `item` (the menu's root item gives the popup itself); 0 otherwise.
  virtual MenuHandle HandleOf(const TMenuItem& /*item*/) const { return 0; }
  // While the menu is open: has the system measure and draw `item` anew.
  virtual void ItemChanged(const TMenuItem& /*item*/) {}
  // A message of the popup-list window that only the system's menus can
  // read (measuring and drawing owner-drawn items); its result when this
  // menu took it.
  virtual std::optional<LResult> MenuMessage(std::uint32_t /*message*/, WParam /*wParam*/,
                                             LParam /*lParam*/) {
    return std::nullopt;
  }
};

class IPeerFactory {
 public:
  virtual ~IPeerFactory() = default;
  // The parent's peer exists when a control's peer is made.
  virtual std::unique_ptr<IControlPeer> CreatePeer(TControl& control) = 0;
  virtual std::unique_ptr<IMenuPeer> CreateMenuPeer(TPopupMenu& menu) = 0;
};

}  // namespace corvelle
