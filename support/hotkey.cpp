/*
 * Lets global hot keys be registered and dispatched. Each item takes an identifier from the
 * process-wide bit vector when it is constructed. It registers its combination through its
 * collection's owner, which supplies the hidden window's handle and the system interface. That
 * window's callback looks up incoming `WM_HOTKEY` messages by identifier and raises the matching
 * item's handler. The collection owns its items, so deleting an item unregisters it. `TQvHotKeys`
 * creates the window before the collection and destroys it after, so every registration and
 * unregistration has a live handle.
 */
#include "support/hotkey.h"

#include <algorithm>

namespace corvelle {

// A function-local static, built on the first call.
std::vector<bool>& UsedHotKeyIDs() {
  static std::vector<bool> used;
  return used;
}

namespace {

std::int32_t TakeHotKeyID() {
  std::vector<bool>& used = UsedHotKeyIDs();
  // Takes the lowest index whose bit is clear, or appends a new one when none is; the first call
  // returns 0.
  const auto free = std::find(used.begin(), used.end(), false);
  const auto index = static_cast<std::size_t>(free - used.begin());
  if (free == used.end()) {
    used.push_back(true);
  } else {
    *free = true;
  }
  return static_cast<std::uint16_t>(index);
}

}  // namespace

// ---- TQvHotKeyCollection ----

TQvHotKeyCollection::TQvHotKeyCollection(TQvHotKeys* owner) : owner_(owner) {}

// Each item's destructor unregisters it, so clearing releases every registration.
TQvHotKeyCollection::~TQvHotKeyCollection() { Clear(); }

TQvHotKey& TQvHotKeyCollection::Add() {
  items_.push_back(std::make_unique<TQvHotKey>(*this));
  return *items_.back();
}

void TQvHotKeyCollection::Delete(std::size_t index) {
  if (index >= items_.size()) throw std::out_of_range("List index out of bounds");
  // The item is destroyed when `doomed` leaves scope, after it has left `items_`, so lookups no
  // longer find it while it unregisters.
  std::unique_ptr<TQvHotKey> doomed = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TQvHotKeyCollection::Clear() {
  while (!items_.empty()) Delete(items_.size() - 1);
}

TQvHotKey* TQvHotKeyCollection::FindItemByID(std::int32_t id) const {
  for (const auto& item : items_) {
    if (item->ID() == id) return item.get();
  }
  return nullptr;
}

void TQvHotKeyCollection::Assign(const TQvHotKeyCollection& source) {
  // Without this guard, `Clear` would destroy the very items about to be copied.
  if (&source == this) return;
  BeginUpdate();
  try {
    Clear();
    // `Add` takes a fresh identifier that `Assign` then overwrites with the source's; the fresh
    // one stays marked as used.
    for (std::size_t i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TQvHotKey ----

TQvHotKey::TQvHotKey(TQvHotKeyCollection& collection)
    : collection_(collection), id_(TakeHotKeyID()) {}

TQvHotKey::~TQvHotKey() { UnregisterKey(); }

int TQvHotKey::Index() const {
  for (std::size_t i = 0; i < collection_.Count(); ++i) {
    if (&collection_.Items(i) == this) return static_cast<int>(i);
  }
  return -1;
}

void TQvHotKey::SetEnabled(bool enabled) {
  if (enabled) {
    RegisterKey();
  } else {
    UnregisterKey();
  }
}

void TQvHotKey::SetHotKey(TShortCut hotKey) {
  if (hotKey == hotKey_) return;
  // Only a key that was registered is registered again; a disabled item just takes the new
  // combination.
  const bool wasEnabled = enabled_;
  UnregisterKey();
  hotKey_ = hotKey;
  SetEnabled(wasEnabled);
}

THKModifiers TQvHotKey::Modifiers() const {
  THKModifiers result;
  if (hotKey_ & scut::scShift) result.Include(THKModifier::hkShift);
  if (hotKey_ & scut::scCtrl) result.Include(THKModifier::hkCtrl);
  if (hotKey_ & scut::scAlt) result.Include(THKModifier::hkAlt);
  return result;
}

void TQvHotKey::SetModifiers(THKModifiers modifiers) {
  if (modifiers == Modifiers()) return;
  UnregisterKey();
  // Keeps the key bits and drops the old modifier bits before adding the new ones.
  TShortCut hotKey = hotKey_ & scut::kKeyMask;
  if (modifiers.Contains(THKModifier::hkShift)) hotKey |= scut::scShift;
  if (modifiers.Contains(THKModifier::hkCtrl)) hotKey |= scut::scCtrl;
  if (modifiers.Contains(THKModifier::hkAlt)) hotKey |= scut::scAlt;
  hotKey_ = hotKey;
}

void TQvHotKey::Assign(const TQvHotKey& source) {
  collection_.BeginUpdate();
  try {
    UnregisterKey();
    // The copy shares the source's identifier, so `FindItemByID` returns whichever of the two
    // comes first.
    id_ = source.id_;
    hotKey_ = source.hotKey_;
  } catch (...) {
    collection_.EndUpdate();
    throw;
  }
  collection_.EndUpdate();
}

void TQvHotKey::DoHotKey() {
  if (OnHotKey) OnHotKey(*this);
}

void TQvHotKey::RegisterKey() {
  // Returning early prevents registering the same identifier twice.
  if (enabled_) return;
  TQvHotKeys* owner = collection_.Owner();
  // Without an owner, the item counts as enabled without any system call, and `refused_` keeps its
  // old value.
  if (owner == nullptr) {
    enabled_ = true;
    return;
  }
  std::uint32_t flags = 0;
  const THKModifiers modifiers = Modifiers();
  if (modifiers.Contains(THKModifier::hkAlt)) flags += hk::MOD_ALT;
  if (modifiers.Contains(THKModifier::hkCtrl)) flags += hk::MOD_CONTROL;
  if (modifiers.Contains(THKModifier::hkShift)) flags += hk::MOD_SHIFT;
  // The modifiers travel in `flags`; only the key part of the shortcut is passed as the key.
  enabled_ = owner->System().RegisterHotKey(owner->Handle(), id_, flags, hotKey_ & scut::kKeyMask);
  // Set on each attempt, so a later success clears an earlier refusal.
  refused_ = !enabled_;
}

void TQvHotKey::UnregisterKey() {
  if (!enabled_) return;
  // Without an owner the item never registered anything.
  if (TQvHotKeys* owner = collection_.Owner())
    owner->System().UnregisterHotKey(owner->Handle(), id_);
  enabled_ = false;
}

// ---- TQvHotKeys ----

TQvHotKeys::TQvHotKeys(Platform& platform) : platform_(platform) {
  // The window is made before the collection, so items can already register against its handle.
  window_ = platform_.windows.CreateMessageWindow(
      [this](std::uint32_t message, WParam wParam, LParam lParam) {
        LResult result = 0;
        // An event handler's error goes to the application; the message
        // counts as handled.
        Guarded([&] { result = WndProc(message, wParam, lParam); });
        return result;
      });
  hotKeys_ = std::make_unique<TQvHotKeyCollection>(this);
}

TQvHotKeys::~TQvHotKeys() {
  hotKeys_.reset();  // each item unregisters against the still living window
  window_.reset();
}

LResult TQvHotKeys::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == msg::WM_HOTKEY) {
    // `hotKeys_` is still null while the window is being created, and such messages fall through
    // to the default processing.
    TQvHotKey* item =
        hotKeys_ ? hotKeys_->FindItemByID(static_cast<std::int32_t>(wParam)) : nullptr;
    if (item != nullptr) {
      item->DoHotKey();
      // A hot key that reaches an item counts as handled and is not passed to the default
      // procedure.
      return 0;
    }
  }
  // Messages of the window's creation arrive before the handle is known.
  return platform_.windows.DefWindowProc(window_ ? window_->Handle() : 0, message, wParam, lParam);
}

// ---- THotKeyEx ----

void THotKeyEx::KeyUp(std::uint32_t message, std::uint16_t& key, TShiftState shift) {
  // The base handling runs first, so `OnSetHotKey` runs after it.
  THotKey::KeyUp(message, key, shift);
  if ((message == msg::WM_KEYUP || message == msg::WM_SYSKEYUP) && OnSetHotKey) OnSetHotKey(*this);
}

}  // namespace corvelle
