/*
 * Makes recording peers: each control peer gets a handle from a counter and appends the control's
 * name and change to the factory's events. Each menu peer logs its popups with their position,
 * then runs the factory's whileOpen callback, if set, as the menu's loop. Peers hold references to
 * the factory, control and menu, which must outlive them.
 */
#include "tests/unit/fakes/fake_peers.h"

namespace corvelle::fake {
namespace {

class RecordingPeer final : public IControlPeer {
 public:
  RecordingPeer(FakePeerFactory& factory, TControl& control, WindowHandle handle)
      : factory_(factory), control_(control), handle_(handle) {}
  WindowHandle Handle() const override { return handle_; }
  void Changed(TChange what) override { factory_.events.push_back({control_.Name(), what}); }

 private:
  FakePeerFactory& factory_;
  TControl& control_;
  WindowHandle handle_;
};

class RecordingMenuPeer final : public IMenuPeer {
 public:
  RecordingMenuPeer(FakePeerFactory& factory, TPopupMenu& menu) : factory_(factory), menu_(menu) {}
  void Popup(int x, int y) override {
    factory_.popups.push_back({menu_.Name(), x, y});
    if (factory_.whileOpen) factory_.whileOpen(menu_);
  }

 private:
  FakePeerFactory& factory_;
  TPopupMenu& menu_;
};

}  // namespace

std::unique_ptr<IControlPeer> FakePeerFactory::CreatePeer(TControl& control) {
  created.push_back(control.Name());
  const WindowHandle handle = nextHandle_;
  // Handles step by 4 from 0x50000, so the first peer gets 0x50000 and the second 0x50004.
  nextHandle_ += 4;
  return std::make_unique<RecordingPeer>(*this, control, handle);
}

std::unique_ptr<IMenuPeer> FakePeerFactory::CreateMenuPeer(TPopupMenu& menu) {
  return std::make_unique<RecordingMenuPeer>(*this, menu);
}

}  // namespace corvelle::fake
