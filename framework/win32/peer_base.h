#pragma once
// What the peers of this folder share (not part of the framework's interface):
// the base every peer derives from, the routing of a window's notifications
// and keys to the peer of the window that sent them, and one maker per peer
// family for the factory.

#include "platform/win32/win32_api.h"

#include <memory>
#include <string>

#include "framework/form_of.h"
#include "framework/forms.h"
#include "framework/peer.h"
#include "framework/win32/shift_state.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_base.h"

namespace corvelle {
class TCheckBox;
class TComboBox;
class THotKey;
class TPageControl;
class TSpeedButton;
class TSpinEdit;
class TTabSheet;
class TTrackBar;
}  // namespace corvelle

namespace corvelle::win32 {

// The window property that names a window's peer.
inline constexpr const char* kPeerProperty = "CorvellePeer";

std::string WindowText(HWND window);

// Shows `hint` as the tooltip of `window` (none when empty), through the
// tooltip window of the form that contains `control`.
void ShowHint(TControl& control, HWND window, const std::string& hint);
// Takes `window` out of its form's tooltip, so that the tooltip's record on
// the window goes before the window.
void RemoveHint(HWND window);

// What every peer shares: its control, its window, and the state that all
// controls have.
class PeerBase : public IControlPeer {
 public:
  explicit PeerBase(TControl& control);
  ~PeerBase() override;

  TControl& Control() const { return control_; }
  WindowHandle Handle() const override { return FromHwnd(hwnd_); }
  // The window in which the control's children are made.
  virtual HWND ClientWindow() const { return hwnd_; }

  void Changed(TChange what) override;

  // A notification of the window to its parent (WM_COMMAND, WM_NOTIFY,
  // WM_HSCROLL, WM_VSCROLL): user input.
  virtual void OnNotify(UINT message, WPARAM wParam, LPARAM lParam) {
    (void)message, (void)wParam, (void)lParam;
  }
  virtual void AfterKeyUp(UINT message, WPARAM key);
  // Whether the window takes `key` itself before the form may preview it
  // (a dropped-down list closing on Esc).
  virtual bool TakesKey(WPARAM key) const {
    (void)key;
    return false;
  }

  // The live peer of `window`; null for a window that has none. Any program
  // can send us a notification naming any window, so a window property is
  // trusted only when it names a peer alive in this process.
  static PeerBase* Of(HWND window);

 protected:
  // Marks the state being written into the window, so that the window's
  // echo of it is not taken for the user's input.
  class Mirroring {
   public:
    explicit Mirroring(PeerBase& peer) : peer_(peer), outer_(peer.mirroring_) {
      peer_.mirroring_ = true;
    }
    ~Mirroring() { peer_.mirroring_ = outer_; }

   private:
    PeerBase& peer_;
    bool outer_;
  };

  void Attach(HWND window);
  virtual void ChangedOwn(TChange what) { (void)what; }
  // Writes the whole state into a new window.
  virtual void ApplyAll();
  HWND ParentWindow() const;
  bool Mirroring_() const { return mirroring_; }

  TControl& control_;
  // The control's window. Its owner is the derived peer: `WindowBase` for our
  // own windows, `SystemPeer` for the system's controls.
  HWND hwnd_ = nullptr;

 private:
  bool mirroring_ = false;
};

// WM_NOTIFY carries a pointer into its sender's memory. The record when this
// process can read it there; null when it cannot.
const NMHDR* NotifyRecord(LPARAM lParam);

// User input that a window reports to its parent (WM_COMMAND, WM_NOTIFY,
// WM_HSCROLL, WM_VSCROLL) goes to the peer of the window that reported it.
// True when the message was taken.
bool RouteNotification(UINT message, WPARAM wParam, LPARAM lParam);

// The page windows of a page control: class, and background.
inline constexpr const char* kPageClass = "CorvellePage";
// WM_CTLCOLORSTATIC and WM_CTLCOLORBTN of a control whose parent is
// `parent`: on a page (at any depth, a group box between), the page's own
// background behind its text, so that labels and boxes show no patches of
// another colour; null elsewhere, for the system's default colours.
HBRUSH PageControlColors(HWND parent, HDC dc);

// A key typed in `control`'s window: the form's shortcuts and preview come
// first. True when the key was taken.
bool DispatchKeyDown(TControl& control, WPARAM wParam);

// A window of our own (a form, a page, a page control) as a peer.
class OwnWindowPeer : public WindowBase, public PeerBase {
 public:
  explicit OwnWindowPeer(TControl& control) : PeerBase(control) {}
  ~OwnWindowPeer() override;

 protected:
  void CreateOwn(const CreateParams& params);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A system control (BUTTON, STATIC, COMBOBOX, …) as a peer, subclassed so
// that its keys and the notifications of its own children come back to the
// core. The peer owns the window and destroys it.
class SystemPeer : public PeerBase {
 public:
  explicit SystemPeer(TControl& control) : PeerBase(control) {}
  ~SystemPeer() override;
  WNDPROC Original() const { return original_; }
  // The parent's destruction took the window with it: the peer lets go of
  // the handle, which the system may soon give to another window.
  void WindowDestroyed();

 protected:
  // Throws std::runtime_error when the window cannot be made.
  void CreateSystem(const char* className, DWORD style, DWORD exStyle = 0);

 private:
  UniqueWindow window_;  // `hwnd_` while it lives
  WNDPROC original_ = nullptr;
};

// One maker per family, for the factory.
std::unique_ptr<IControlPeer> MakeFormPeer(TForm& form);
std::unique_ptr<IControlPeer> MakePageControlPeer(TPageControl& pages);
// The page joins the page control whose peer is its parent's.
std::unique_ptr<IControlPeer> MakeTabSheetPeer(TTabSheet& page);
std::unique_ptr<IControlPeer> MakeLabelPeer(TControl& label);
std::unique_ptr<IControlPeer> MakeButtonPeer(TControl& button, DWORD style);
std::unique_ptr<IControlPeer> MakeCheckBoxPeer(TCheckBox& box);
std::unique_ptr<IControlPeer> MakeSpeedButtonPeer(TSpeedButton& button);
std::unique_ptr<IControlPeer> MakeComboBoxPeer(TComboBox& box);
std::unique_ptr<IControlPeer> MakeTrackBarPeer(TTrackBar& bar);
std::unique_ptr<IControlPeer> MakeHotKeyPeer(THotKey& edit);
std::unique_ptr<IControlPeer> MakeSpinEditPeer(TSpinEdit& edit);

}  // namespace corvelle::win32
