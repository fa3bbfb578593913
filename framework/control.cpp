/*
 * Keeps a control's state and its window peer in step. Each setter returns early on an unchanged
 * value; otherwise it stores the value and calls Mirror, so the peer, when there is one,
 * refreshes. Parent links are non-owning pointers, kept consistent in both directions by SetParent
 * and the destructor. Changing the parent drops the peer, and a new one is made when the new
 * parent already has its own. An attached action pushes its caption, hint, enabled and visible
 * state through ActionChanged.
 */
#include "framework/control.h"

#include <algorithm>
#include <stdexcept>

namespace corvelle {

const TPropertyTable& TControl::Table() {
  static const TPropertyTable table(
      &TComponent::Table(),
      {{"Caption", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TControl&>(c).SetCaption(std::move(v)); }},
       {"Hint", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TControl&>(c).SetHint(std::move(v)); }},
       {"Visible", TPropertyKind::Boolean},
       {"Enabled", TPropertyKind::Boolean},
       {"Left", TPropertyKind::Integer},
       {"Top", TPropertyKind::Integer},
       {"Width", TPropertyKind::Integer},
       {"Height", TPropertyKind::Integer}});
  return table;
}

TControl::~TControl() {
  SetAction(nullptr);
  // A parent does not own its children, since their owners free them, so the children only lose
  // their back pointer here.
  for (TControl* child : children_) child->parent_ = nullptr;
  if (parent_ != nullptr) {
    // std::erase removes every occurrence, and the parent is then told through ControlRemoved.
    std::erase(parent_->children_, this);
    parent_->ControlRemoved(*this);
  }
  // The window goes before the state it mirrors.
  peer_.reset();
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Mirror(TChange::Caption);
}

void TControl::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  Mirror(TChange::Hint);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Mirror(TChange::Visible);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Mirror(TChange::Enabled);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Mirror(TChange::Bounds);
}

void TControl::SetParent(TControl* parent) {
  if (parent == parent_) return;
  // Walks up from the new parent; if this control is one of its ancestors, the link would form a
  // cycle. For example, if A is B's parent, A.SetParent(&B) visits B, then A, and throws.
  for (TControl* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) throw std::logic_error("A control cannot contain itself");
  }
  if (parent_ != nullptr) {
    std::erase(parent_->children_, this);
    parent_->ControlRemoved(*this);
  }
  parent_ = parent;
  peer_.reset();  // the window belongs to the old parent's window
  if (parent_ == nullptr) return;
  parent_->children_.push_back(this);
  // A peer is made only when the new parent already has its window; otherwise the parent's own
  // CreatePeers makes this one later.
  if (parent_->peer_) CreatePeers();
}

void TControl::SetAction(TAction* action) {
  if (action == action_) return;
  if (action_ != nullptr) action_->RemoveClient(*this);
  action_ = action;
  if (action_ != nullptr) action_->AddClient(*this);
}

void TControl::ActionChanged(TAction& action) {
  // Each setter compares before storing, so only the fields that actually differ reach the peer.
  SetCaption(action.Caption());
  SetHint(action.Hint());
  SetEnabled(action.Enabled());
  SetVisible(action.Visible());
}

void TControl::CreatePeers() {
  IPeerFactory* factory = PeerFactory();
  if (factory == nullptr) return;
  // An existing peer is kept, so calling this again only fills in the peers that are missing.
  if (!peer_) peer_ = factory->CreatePeer(*this);
  // A child's peer may add controls of its own; walk a copy.
  const std::vector<TControl*> children = children_;
  for (TControl* child : children) child->CreatePeers();
}

void TControl::Click() {
  if (OnClick) {
    // OnClick takes priority; the action runs only when no handler is assigned.
    OnClick(*this);
  } else if (action_ != nullptr) {
    action_->Execute();
  }
}

void TControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(*this, key, shift);
}

void TControl::KeyUp(std::uint32_t, std::uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(*this, key, shift);
}

}  // namespace corvelle
