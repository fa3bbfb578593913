#pragma once
// TControl: a visible component. It keeps its state in the core, mirrors
// every change to its peer, and takes real user input back through its
// user-change operations. Setting a value that differs from the current one
// runs the control's change or click handler as a user change would; setting
// the same value runs nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/action.h"
#include "framework/component.h"
#include "framework/peer.h"
#include "framework/sets.h"

namespace corvelle {

using TKeyHandler = std::function<void(TComponent& sender, std::uint16_t& key, TShiftState shift)>;

class TControl : public TComponent, private IActionClient {
 public:
  ~TControl() override;
  std::string_view ClassName() const override { return "TControl"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  // The control whose window contains this one (not its owner).
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent);
  const std::vector<TControl*>& Controls() const { return children_; }

  TAction* Action() const { return action_; }
  void SetAction(TAction* action);

  // The control's peer and real window; none until peers are made.
  IControlPeer* Peer() const { return peer_.get(); }
  WindowHandle Handle() const { return peer_ ? peer_->Handle() : 0; }
  // Makes the peers of this control and of its children, parents first,
  // when the application has a peer factory.
  void CreatePeers();
  // Gives the control a peer of the caller's (tests, or a layer that made
  // the window itself).
  void SetPeer(std::unique_ptr<IControlPeer> peer) { peer_ = std::move(peer); }

  // OnClick when assigned, otherwise the linked action.
  virtual void Click();
  TNotifyHandler OnClick;

  // Keyboard input that the control receives (`message` is WM_KEYUP or
  // WM_SYSKEYUP for key releases); a handler may set key to 0 to consume it.
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  virtual void KeyUp(std::uint32_t message, std::uint16_t& key, TShiftState shift);
  TKeyHandler OnKeyDown;
  TKeyHandler OnKeyUp;

 protected:
  // The state a control starts in, before any peer exists.
  void SetInitialVisible(bool visible) { visible_ = visible; }
  // The window was moved or sized by the user or the system: the control
  // takes its new place without telling the peer, whose window is there.
  void TakeBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
  }
  void Mirror(TChange what) {
    if (peer_) peer_->Changed(what);
  }
  void ActionChanged(TAction& action) override;
  void ActionDestroyed() override { action_ = nullptr; }
  // A child control left this one (destroyed or moved to another parent).
  virtual void ControlRemoved(TControl& child) { (void)child; }

 private:
  std::string caption_;
  std::string hint_;
  bool visible_ = true;
  bool enabled_ = true;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
  TAction* action_ = nullptr;
  std::unique_ptr<IControlPeer> peer_;
};

}  // namespace corvelle
