// The track bar's peer: the system's trackbar.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include "framework/value_controls.h"
#include "framework/win32/peer_base.h"

namespace corvelle::win32 {
namespace {

class TrackBarPeer final : public SystemPeer {
 public:
  explicit TrackBarPeer(TTrackBar& bar) : SystemPeer(bar), bar_(bar) {
    // `ApplyAll` writes the caption, the enabled state and any bounds; the Range change then
    // writes the minimum, maximum, tick frequency and position.
    CreateSystem(TRACKBAR_CLASSA, TBS_HORZ | TBS_AUTOTICKS);
    ApplyAll();
    Changed(TChange::Range);
  }
  void OnNotify(UINT message, WPARAM, LPARAM) override {
    if (message != WM_HSCROLL || Mirroring_()) return;
    // The position is read back from the trackbar itself on each WM_HSCROLL, not taken from the
    // message's wParam.
    bar_.SetPosition(static_cast<int>(::SendMessageA(hwnd_, TBM_GETPOS, 0, 0)));
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Range) {
      ::SendMessageA(hwnd_, TBM_SETRANGEMIN, FALSE, bar_.Min());
      ::SendMessageA(hwnd_, TBM_SETRANGEMAX, FALSE, bar_.Max());
      ::SendMessageA(hwnd_, TBM_SETTICFREQ, static_cast<WPARAM>(bar_.Frequency()), 0);
    }
    // A new range may move the thumb, so the position is written after every range change as well
    // as on its own; TRUE redraws the trackbar.
    if (what == TChange::Range || what == TChange::Position) {
      ::SendMessageA(hwnd_, TBM_SETPOS, TRUE, bar_.Position());
    }
  }

 private:
  TTrackBar& bar_;
};

}  // namespace

std::unique_ptr<IControlPeer> MakeTrackBarPeer(TTrackBar& bar) {
  return std::make_unique<TrackBarPeer>(bar);
}

}  // namespace corvelle::win32
