/*
 * Keeps menu items in a tree, each with a command identifier from a process-wide pool. Popup menus
 * register with the application's popup list when inserted. The list's hidden window passes
 * owner-draw messages to the menus' peers and WM_COMMAND to the first menu whose tree holds that
 * identifier, whose item is then clicked. Popup raises OnPopup, makes the peer if there is none,
 * and then places and shows the menu.
 */
#include "framework/menus.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>

#include "framework/forms.h"  // TApplication: the popup list it keeps, its platform

namespace corvelle {
namespace {

// Command identifiers are process-wide, as the system's menus report them
// to one window for all menus; an identifier is free again once its item is
// gone. 0 is never handed out.
class CommandPool {
 public:
  // Checks each of the 65535 nonzero identifiers exactly once, in a circle whose start moves with
  // `next_`; the `% (size - 1) + 1` keeps every candidate in 1..65535, so 0 is never returned.
  std::uint16_t Take() {
    for (std::size_t i = 1; i < used_.size(); ++i) {
      const std::size_t candidate = (next_ + i - 1) % (used_.size() - 1) + 1;
      if (!used_.test(candidate)) {
        used_.set(candidate);
        next_ = candidate + 1;
        return static_cast<std::uint16_t>(candidate);
      }
    }
    // Reached only when all 65535 identifiers are taken; the exception leaves the TMenuItem
    // constructor that asked.
    throw std::runtime_error("Out of menu command identifiers");
  }
  void Release(std::uint16_t command) { used_.reset(command); }

 private:
  // One bit per 16-bit value; bit 0 is never set.
  std::bitset<65536> used_;
  std::size_t next_ = 1;
};

// A function-local static, so the pool is built on first use and shared by every item.
CommandPool& Commands() {
  static CommandPool pool;
  return pool;
}

}  // namespace

// Every item takes an identifier, including a popup menu's root item, which DispatchCommand and
// FindItem then pass over.
TMenuItem::TMenuItem() : command_(Commands().Take()) {}

// The action is let go first so it no longer holds this item. Sub-items are only cut loose, not
// freed. The identifier goes back last, after the item has left its parent.
TMenuItem::~TMenuItem() {
  SetAction(nullptr);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_ != nullptr) parent_->Remove(*this);
  Commands().Release(command_);
}

// Chained to TComponent's table. Only Caption and Hint come with setters here.
const TPropertyTable& TMenuItem::Table() {
  static const TPropertyTable table(
      &TComponent::Table(),
      {{"Caption", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TMenuItem&>(c).SetCaption(std::move(v)); }},
       {"Hint", TPropertyKind::String,
        [](TComponent& c, std::string v) { static_cast<TMenuItem&>(c).SetHint(std::move(v)); }},
       {"Enabled", TPropertyKind::Boolean},
       {"Visible", TPropertyKind::Boolean},
       {"Checked", TPropertyKind::Boolean},
       {"RadioItem", TPropertyKind::Boolean},
       {"Default", TPropertyKind::Boolean},
       {"ImageIndex", TPropertyKind::Integer}});
  return table;
}

void TMenuItem::SetAction(TAction* action) {
  if (action == action_) return;
  if (action_ != nullptr) action_->RemoveClient(*this);
  action_ = action;
  if (action_ != nullptr) action_->AddClient(*this);
}

// The action's state overwrites the item's caption, hint, flags and image index.
void TMenuItem::ActionChanged(TAction& action) {
  caption_ = action.Caption();
  hint_ = action.Hint();
  Enabled = action.Enabled();
  Visible = action.Visible();
  Checked = action.Checked();
  ImageIndex = action.ImageIndex();
}

void TMenuItem::Insert(std::size_t index, TMenuItem& item) {
  // Walks from this item up through its ancestors, so inserting the item into itself or into one
  // of its own descendants is refused before anything changes.
  for (TMenuItem* p = this; p != nullptr; p = p->parent_) {
    if (p == &item) throw std::logic_error("A menu item cannot contain itself");
  }
  // An item that already has a parent, even this one, is taken out first, so the index is clamped
  // against the list without it.
  if (item.parent_ != nullptr) item.parent_->Remove(item);
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), &item);
  item.parent_ = this;
}

void TMenuItem::Remove(TMenuItem& item) {
  // Items that are not direct children of this one are ignored.
  if (item.parent_ != this) return;
  std::erase(items_, &item);
  item.parent_ = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem& item) const {
  const auto it = std::find(items_.begin(), items_.end(), &item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Depth-first, with this item checked before its sub-items.
TMenuItem* TMenuItem::FindByCommand(std::uint16_t command) {
  if (command_ == command) return this;
  for (TMenuItem* item : items_) {
    if (TMenuItem* found = item->FindByCommand(command)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (OnClick) {
    OnClick(*this);
  } else if (action_ != nullptr) {
    action_->Execute();
  }
}

// The root item is owned here; the items under it are not.
TPopupMenu::TPopupMenu() : items_(std::make_unique<TMenuItem>()) {}

TPopupMenu::~TPopupMenu() {
  // The peer goes before the menu leaves the popup list.
  peer_.reset();
  if (TApplication* application = Application()) application->PopupList().Remove(*this);
}

void TPopupMenu::Inserted() {
  if (TApplication* application = Application()) application->PopupList().Add(*this);
}

void TPopupMenu::Popup(int x, int y) {
  // OnPopup runs before the peer is made, so a handler can still change the items.
  if (OnPopup) OnPopup(*this);
  if (!peer_) {
    if (IPeerFactory* factory = PeerFactory()) peer_ = factory->CreateMenuPeer(*this);
  }
  TApplication* application = Application();
  placement_ = application != nullptr
                   ? PlaceMenu(application->GetPlatform().windows.Monitors(), {x, y})
                   : TMenuPlacement{{x, y}};
  if (peer_) peer_->Popup(placement_.at.x, placement_.at.y);
}

bool TPopupMenu::DispatchCommand(std::uint16_t command) {
  TMenuItem* item = items_->FindByCommand(command);
  // The root's own identifier never counts as a click.
  if (item == nullptr || item == items_.get()) return false;
  item->Click();
  return true;
}

namespace {

TMenuItem* FindByHandle(const TPopupMenu& menu, TMenuItem& item, MenuHandle handle) {
  // Only an item with sub-items can have a system menu of its own, so leaves are skipped along
  // with their subtrees.
  if (item.Count() == 0) return nullptr;
  if (menu.HandleOf(item) == handle) return &item;
  for (std::size_t i = 0; i < item.Count(); ++i) {
    if (TMenuItem* found = FindByHandle(menu, item.Items(i), handle)) return found;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TPopupMenu::FindItem(std::uint32_t value, bool byHandle) {
  if (byHandle) {
    // A handle of 0 matches nothing; the search starts at the root's children, so the root itself
    // is never returned.
    if (value == 0) return nullptr;
    for (std::size_t i = 0; i < items_->Count(); ++i) {
      if (TMenuItem* found = FindByHandle(*this, items_->Items(i), value)) return found;
    }
    return nullptr;
  }
  // A command identifier fits in 16 bits, so larger values cannot match.
  if (value > 0xFFFF) return nullptr;
  TMenuItem* item = items_->FindByCommand(static_cast<std::uint16_t>(value));
  return item == items_.get() ? nullptr : item;
}

MenuHandle TPopupMenu::HandleOf(const TMenuItem& item) const {
  return peer_ ? peer_->HandleOf(item) : 0;
}

TPopupList::TPopupList(TApplication& application) : application_(application) {}

TPopupList::~TPopupList() = default;

void TPopupList::Add(TPopupMenu& menu) {
  if (std::find(menus_.begin(), menus_.end(), &menu) == menus_.end()) menus_.push_back(&menu);
}

void TPopupList::Remove(TPopupMenu& menu) { std::erase(menus_, &menu); }

// The window is made on first use; its callback runs WndProc inside the application's Guarded, and
// the result starts at 0.
WindowHandle TPopupList::Window() {
  if (!window_) {
    window_ = application_.GetPlatform().windows.CreateMessageWindow(
        [this](std::uint32_t message, WParam wParam, LParam lParam) {
          LResult result = 0;
          application_.Guarded([&] { result = WndProc(message, wParam, lParam); });
          return result;
        });
  }
  return window_->Handle();
}

LResult TPopupList::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == msg::WM_MEASUREITEM || message == msg::WM_DRAWITEM) {
    for (TPopupMenu* menu : menus_) {
      IMenuPeer* peer = menu->Peer();
      if (peer == nullptr) continue;
      // The first peer that returns a result answers the message; peers that return none let the
      // search go on.
      if (const std::optional<LResult> result = peer->MenuMessage(message, wParam, lParam)) {
        return *result;
      }
    }
  }
  if (message == msg::WM_COMMAND) {
    // The item's identifier is in the low word of wParam.
    const auto command = static_cast<std::uint16_t>(wParam & 0xFFFF);
    // A click handler may free menus; walk a copy.
    const std::vector<TPopupMenu*> menus = menus_;
    for (TPopupMenu* menu : menus) {
      if (menu->DispatchCommand(command)) return 0;
    }
  }
  // Without a window the default processing gets a handle of 0.
  return application_.GetPlatform().windows.DefWindowProc(window_ ? window_->Handle() : 0, message,
                                                          wParam, lParam);
}

}  // namespace corvelle
