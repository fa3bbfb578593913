// The combo box's peer: the system's drop-down list.

#include "platform/win32/win32_api.h"

#include "framework/std_controls.h"
#include "framework/win32/peer_base.h"

namespace corvelle::win32 {
namespace {

// The system's list shows the core's items and selection; the user's choice is copied back into
// the core.
class ComboBoxPeer final : public SystemPeer {
 public:
  explicit ComboBoxPeer(TComboBox& box) : SystemPeer(box), box_(box) {
    CreateSystem("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL);
    ApplyAll();
    Changed(TChange::Items);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    // Selections the peer writes itself, inside Mirroring, are not echoed back into the box.
    if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE || Mirroring_()) return;
    box_.SetItemIndex(static_cast<int>(::SendMessageA(hwnd_, CB_GETCURSEL, 0, 0)));
  }
  // While the list is down, its keys (Esc closes it) are the list's.
  bool TakesKey(WPARAM) const override {
    return ::SendMessageA(hwnd_, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
  }

 protected:
  void ChangedOwn(TChange what) override {
    // Items rebuild the whole list, and the selection is set again afterwards, since
    // CB_RESETCONTENT clears it.
    if (what == TChange::Items) {
      ::SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
      for (std::size_t i = 0; i < box_.Items().Count(); ++i) {
        ::SendMessageA(hwnd_, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(box_.Items().Strings(i).c_str()));
      }
    }
    if (what == TChange::Items || what == TChange::ItemIndex) {
      ::SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(box_.ItemIndex()), 0);
    }
  }
  void Changed(TChange what) override {
    // Bounds are handled here: the window is made 200 pixels taller than the control, so a control
    // 21 high gets a 221-high window.
    if (what != TChange::Bounds) {
      PeerBase::Changed(what);
      return;
    }
    // The window's height includes its dropped-down list.
    ::MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height() + 200,
                 TRUE);
  }
  void ApplyAll() override {
    PeerBase::ApplyAll();
    // The base only writes Bounds for a sized control; calling it again gives even a 0x0 combo its
    // drop-down height.
    Changed(TChange::Bounds);
  }

 private:
  TComboBox& box_;
};

}  // namespace

std::unique_ptr<IControlPeer> MakeComboBoxPeer(TComboBox& box) {
  return std::make_unique<ComboBoxPeer>(box);
}

}  // namespace corvelle::win32
