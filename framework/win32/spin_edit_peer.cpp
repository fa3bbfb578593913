// The spin edit's peer: the system's edit with an up-down control as its
// buddy.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "framework/value_controls.h"
#include "framework/win32/peer_base.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {
namespace {

class SpinEditPeer final : public SystemPeer {
 public:
  explicit SpinEditPeer(TSpinEdit& edit) : SystemPeer(edit), edit_(edit) {
    // The up-down is made after the edit, as its sibling in the same parent; UDS_SETBUDDYINT lets
    // the arrows write the edit's text, which comes back as EN_CHANGE through `OnNotify`, and
    // UDS_ALIGNRIGHT places the arrows at the buddy's right edge each time UDM_SETBUDDY is sent.
    CreateSystem("EDIT", ES_AUTOHSCROLL | WS_BORDER, WS_EX_CLIENTEDGE);
    upDown_.reset(::CreateWindowExA(0, UPDOWN_CLASSA, "",
                                    WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                        UDS_NOTHOUSANDS | (edit.Visible() ? WS_VISIBLE : 0u),
                                    0, 0, 0, 0, ParentWindow(), nullptr, ThisModule(), nullptr));
    ::SendMessageA(upDown_.get(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    // The state is written here directly; Range goes before Value, so the up-down holds its range
    // when the text is set.
    Changed(TChange::Enabled);
    Changed(TChange::Range);
    Changed(TChange::Value);
  }

  // The base writes the edit first; the up-down then follows for the kinds it shares with the
  // edit.
  void Changed(TChange what) override {
    PeerBase::Changed(what);
    if (what == TChange::Bounds) {
      // The arrows re-align to the moved edit.
      ::SendMessageA(upDown_.get(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    } else if (what == TChange::Visible) {
      ::ShowWindow(upDown_.get(), edit_.Visible() ? SW_SHOWNA : SW_HIDE);
    } else if (what == TChange::Enabled) {
      ::EnableWindow(upDown_.get(), edit_.Enabled());
    }
  }

  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    // Text written by `ChangedOwn` raises EN_CHANGE too; the mirroring flag keeps that echo from
    // being taken as typing.
    if (message != WM_COMMAND || Mirroring_()) return;
    const WORD code = HIWORD(wParam);
    // While typing, only numbers in range count; leaving the edit settles it.
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return;
    const std::string text = WindowText(hwnd_);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Only text that strtol consumes to its end counts: "12" is a number, while "12a", "-" and ""
    // are not.
    const bool number = !text.empty() && end != nullptr && *end == '\0';
    const bool inRange = number && value >= edit_.MinValue() && value <= edit_.MaxValue();
    // With range 0..100, typing "1" then "15" sets 1 and then 15, while "150" is ignored until
    // focus leaves.
    if (code == EN_CHANGE && inRange) edit_.SetValue(static_cast<int>(value));
    if (code == EN_KILLFOCUS) {
      // On leaving, any number counts, squeezed into int first, e.g. "99999999999" becomes
      // INT_MAX; the Value change then writes the control's value back, so text such as "abc" is
      // replaced by it.
      if (number) edit_.SetValue(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
      Changed(TChange::Value);
    }
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Range) {
      ::SendMessageA(upDown_.get(), UDM_SETRANGE32, static_cast<WPARAM>(edit_.MinValue()),
                     edit_.MaxValue());
      // An increment below 1 becomes 1; the single entry applies from the first moment the arrow
      // is held.
      UDACCEL accel{0, static_cast<UINT>(std::max(1, edit_.Increment()))};
      ::SendMessageA(upDown_.get(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    } else if (what == TChange::Value) {
      const std::string text = std::to_string(edit_.Value());
      // Identical text is not written again, which would raise another EN_CHANGE.
      if (WindowText(hwnd_) != text) ::SetWindowTextA(hwnd_, text.c_str());
    }
  }
  void ApplyAll() override {}

 private:
  TSpinEdit& edit_;
  // A sibling of the edit, not its child: destroyed here, before the edit.
  UniqueWindow upDown_;
};

}  // namespace

std::unique_ptr<IControlPeer> MakeSpinEditPeer(TSpinEdit& edit) {
  return std::make_unique<SpinEditPeer>(edit);
}

}  // namespace corvelle::win32
