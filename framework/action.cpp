/*
 * Keeps an action's texts and state and pushes each change to the controls linked to it. The
 * notifying setters return early on an equal value; otherwise they store it and call every linked
 * client's ActionChanged. Clients join through AddClient and leave through RemoveClient. Execute
 * runs OnExecute only while the action is enabled. Destruction empties the client list before
 * telling each former client ActionDestroyed.
 */
#include "framework/action.h"

#include <algorithm>

namespace corvelle {

const TPropertyTable& TAction::Table() {
  // Built once, on first call, on top of TComponent's table; only the three string properties
  // carry a setter here.
  static const TPropertyTable table(
      &TComponent::Table(),
      {{"Caption", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TAction&>(c).SetCaption(std::move(v)); }},
       {"Hint", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TAction&>(c).SetHint(std::move(v)); }},
       {"Category", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TAction&>(c).SetCategory(std::move(v)); }},
       {"ShortCut", TPropertyKind::Integer},
       {"ImageIndex", TPropertyKind::Integer},
       {"Enabled", TPropertyKind::Boolean},
       {"Checked", TPropertyKind::Boolean},
       {"Visible", TPropertyKind::Boolean}});
  return table;
}

TAction::~TAction() {
  // A client may unlink itself while it hears of this, so work on a copy.
  const std::vector<IActionClient*> clients = std::move(clients_);
  // A moved-from vector is valid but unspecified; clearing it makes a RemoveClient during
  // ActionDestroyed find nothing.
  clients_.clear();
  for (IActionClient* client : clients) client->ActionDestroyed();
}

void TAction::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyClients();
}

void TAction::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  NotifyClients();
}

void TAction::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  NotifyClients();
}

void TAction::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  NotifyClients();
}

void TAction::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  NotifyClients();
}

void TAction::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  NotifyClients();
}

bool TAction::Execute() {
  if (!enabled_) return false;
  if (OnExecute) OnExecute(*this);
  return true;
}

void TAction::AddClient(IActionClient& client) {
  // A client already linked is not added twice, yet it is still sent ActionChanged below, so it
  // copies the current state.
  if (std::find(clients_.begin(), clients_.end(), &client) == clients_.end()) {
    clients_.push_back(&client);
  }
  client.ActionChanged(*this);
}

// Removing a client that is not linked does nothing.
void TAction::RemoveClient(IActionClient& client) { std::erase(clients_, &client); }

void TAction::NotifyClients() {
  // Iterates a copy so that a client unlinking itself inside ActionChanged does not invalidate the
  // loop.
  const std::vector<IActionClient*> clients = clients_;
  for (IActionClient* client : clients) client->ActionChanged(*this);
}

}  // namespace corvelle
