// The hot-key edit's peer: the system's hot-key control.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <cstdint>

#include "framework/value_controls.h"
#include "framework/win32/peer_base.h"

namespace corvelle::win32 {
namespace {

class HotKeyPeer final : public SystemPeer {
 public:
  // Enabled state and bounds are applied first, then the rules, then the current hot key.
  explicit HotKeyPeer(THotKey& edit) : SystemPeer(edit), edit_(edit) {
    CreateSystem(HOTKEY_CLASSA, WS_BORDER, WS_EX_CLIENTEDGE);
    ApplyAll();
    Changed(TChange::Rules);
    Changed(TChange::HotKey);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    // EN_CHANGE while Mirroring_ holds comes from this peer's own write-back and is ignored.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && !Mirroring_()) Sync();
  }
  void AfterKeyUp(UINT message, WPARAM key) override {
    // What the edit shows now is the combination the owner is told about.
    Sync();
    PeerBase::AfterKeyUp(message, key);
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Rules) {
      ::SendMessageA(hwnd_, HKM_SETRULES, edit_.InvalidKeys().Bits(),
                     MAKELPARAM(edit_.Modifiers().Bits(), 0));
    } else if (what == TChange::HotKey) {
      ::SendMessageA(hwnd_, HKM_SETHOTKEY, HotKeyWordFromShortCut(edit_.HotKey()), 0);
    }
  }
  void ApplyAll() override {
    Changed(TChange::Enabled);
    Changed(TChange::Bounds);
  }

 private:
  // Reads the control's combination and hands it to the owner inside a Mirroring scope, the flag
  // OnNotify tests.
  void Sync() {
    // HKM_GETHOTKEY returns the virtual key in the low byte and the modifier flags in the high
    // byte.
    const auto word = static_cast<std::uint16_t>(::SendMessageA(hwnd_, HKM_GETHOTKEY, 0, 0));
    const Mirroring mirroring(*this);
    edit_.SetHotKey(ShortCutFromHotKeyWord(word));
  }

  THotKey& edit_;
};

}  // namespace

std::unique_ptr<IControlPeer> MakeHotKeyPeer(THotKey& edit) {
  return std::make_unique<HotKeyPeer>(edit);
}

}  // namespace corvelle::win32
