// Peers of the controls made of the system's BUTTON and STATIC: labels, push
// buttons, group boxes, check boxes and speed buttons.

#include "platform/win32/win32_api.h"

#include "framework/std_controls.h"
#include "framework/win32/peer_base.h"
#include "framework/win32/resource_images.h"

namespace corvelle::win32 {
namespace {

class LabelPeer final : public SystemPeer {
 public:
  explicit LabelPeer(TControl& label) : SystemPeer(label) {
    CreateSystem("STATIC", SS_LEFT | SS_NOTIFY);
    ApplyAll();
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) control_.Click();
  }
};

class ButtonPeer final : public SystemPeer {
 public:
  ButtonPeer(TControl& button, DWORD style) : SystemPeer(button) {
    CreateSystem("BUTTON", style);
    ApplyAll();
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) control_.Click();
  }
};

class CheckBoxPeer final : public SystemPeer {
 public:
  explicit CheckBoxPeer(TCheckBox& box) : SystemPeer(box), box_(box) {
    CreateSystem("BUTTON", BS_AUTOCHECKBOX);
    ApplyAll();
    Changed(TChange::Checked);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || Mirroring_()) return;
    box_.SetChecked(::SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what != TChange::Checked) return;
    ::SendMessageA(hwnd_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  TCheckBox& box_;
};

class SpeedButtonPeer final : public SystemPeer {
 public:
  explicit SpeedButtonPeer(TSpeedButton& button) : SystemPeer(button), button_(button) {
    CreateSystem("BUTTON",
                 button.GroupIndex() != 0 ? BS_AUTOCHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON);
    ApplyAll();
    Changed(TChange::Down);
    Changed(TChange::Glyph);
    // A speed button is a small tool laid over other controls (the pin over
    // the page control's tab row): above its siblings, or they would take
    // its clicks and its tip.
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !Mirroring_()) {
      button_.UserClick();
    }
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Down) {
      ::SendMessageA(hwnd_, BM_SETCHECK, button_.Down() ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (what == TChange::Glyph) {
      const TImageList* images = button_.Images();
      const int index = button_.GlyphIndex();
      if (images == nullptr || index < 0 || static_cast<std::size_t>(index) >= images->Count()) {
        return;
      }
      // A button with a picture shows it in place of a caption. The bitmap
      // is kept for the process; the button only shows it.
      const LONG style = ::GetWindowLongA(hwnd_, GWL_STYLE);
      if ((style & BS_BITMAP) == 0) ::SetWindowLongA(hwnd_, GWL_STYLE, style | BS_BITMAP);
      HBITMAP image =
          ResourceImageOn(images->Image(static_cast<std::size_t>(index)), COLOR_BTNFACE);
      ::SendMessageA(hwnd_, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    }
  }

 private:
  TSpeedButton& button_;
};

}  // namespace

std::unique_ptr<IControlPeer> MakeLabelPeer(TControl& label) {
  return std::make_unique<LabelPeer>(label);
}
std::unique_ptr<IControlPeer> MakeButtonPeer(TControl& button, DWORD style) {
  return std::make_unique<ButtonPeer>(button, style);
}
std::unique_ptr<IControlPeer> MakeCheckBoxPeer(TCheckBox& box) {
  return std::make_unique<CheckBoxPeer>(box);
}
std::unique_ptr<IControlPeer> MakeSpeedButtonPeer(TSpeedButton& button) {
  return std::make_unique<SpeedButtonPeer>(button);
}

}  // namespace corvelle::win32
