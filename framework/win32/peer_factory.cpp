// Which peer each kind of control gets.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/value_controls.h"
#include "framework/win32/grid_peer.h"
#include "framework/win32/hint_peer.h"
#include "framework/win32/peer_base.h"
#include "framework/win32/win32_peers.h"

namespace corvelle::win32 {

// The window classes of hot keys, trackbars, tabs, up-downs and the standard controls are
// registered before `CreatePeer` makes any of them, so the CreateWindowExA calls of those peers
// can find their classes.
Win32PeerFactory::Win32PeerFactory() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS | ICC_BAR_CLASSES |
                                                     ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                     ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
}

// The casts run top to bottom and the first match wins, so a control that matches two lines gets
// the peer of the upper one: one matching both the check box's line and the push button's line
// would get a check box peer.
std::unique_ptr<IControlPeer> Win32PeerFactory::CreatePeer(TControl& control) {
  // Most derived kinds first.
  if (auto* grid = dynamic_cast<TDrawGrid*>(&control)) return MakeGridPeer(*grid);
  if (auto* hint = dynamic_cast<THintWindow*>(&control)) return MakeHintPeer(*hint);
  if (auto* form = dynamic_cast<TForm*>(&control)) return MakeFormPeer(*form);
  if (auto* page = dynamic_cast<TTabSheet*>(&control)) return MakeTabSheetPeer(*page);
  if (auto* pages = dynamic_cast<TPageControl*>(&control)) return MakePageControlPeer(*pages);
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) return MakeCheckBoxPeer(*box);
  if (auto* speed = dynamic_cast<TSpeedButton*>(&control)) return MakeSpeedButtonPeer(*speed);
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) return MakeComboBoxPeer(*combo);
  if (auto* bar = dynamic_cast<TTrackBar*>(&control)) return MakeTrackBarPeer(*bar);
  if (auto* hotKey = dynamic_cast<THotKey*>(&control)) return MakeHotKeyPeer(*hotKey);
  if (auto* spin = dynamic_cast<TSpinEdit*>(&control)) return MakeSpinEditPeer(*spin);
  // Group boxes and push buttons share one maker and differ only in their BUTTON style;
  // `CreateSystem` gives a BS_GROUPBOX no tab stop, so Tab passes it by.
  if (dynamic_cast<TGroupBox*>(&control) != nullptr) return MakeButtonPeer(control, BS_GROUPBOX);
  if (dynamic_cast<TButton*>(&control) != nullptr) return MakeButtonPeer(control, BS_PUSHBUTTON);
  // Labels and anything the factory does not know show as static text.
  return MakeLabelPeer(control);
}

}  // namespace corvelle::win32
