#pragma once
// Global hot keys. TQvHotKeys owns a collection of TQvHotKey items and a
// hidden window against which each item registers its combination with the
// system; the system's WM_HOTKEY raises the item's OnHotKey. THotKeyEx is
// the hot-key edit that reports every key release, so that its owner can
// copy the combination it shows into a global hot key at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/component.h"
#include "framework/value_controls.h"
#include "platform/platform.h"

namespace corvelle {

class TQvHotKey;
class TQvHotKeys;

// Identifiers already handed out in this process. A bit once set stays set:
// identifiers are never reused, even after their item is gone.
std::vector<bool>& UsedHotKeyIDs();

using THotKeyHandler = std::function<void(TQvHotKey& sender)>;

class TQvHotKeyCollection {
 public:
  // `owner` may be absent: items then switch on without registering.
  explicit TQvHotKeyCollection(TQvHotKeys* owner);
  virtual ~TQvHotKeyCollection();
  TQvHotKeyCollection(const TQvHotKeyCollection&) = delete;
  TQvHotKeyCollection& operator=(const TQvHotKeyCollection&) = delete;

  TQvHotKeys* Owner() const { return owner_; }
  std::size_t Count() const { return items_.size(); }
  TQvHotKey& Items(std::size_t index) const { return *items_.at(index); }
  virtual TQvHotKey& Add();
  void Delete(std::size_t index);
  void Clear();
  // The first item in index order with `id`; none when no item has it.
  TQvHotKey* FindItemByID(std::int32_t id) const;
  // Replaces the items with copies of `source`'s (see TQvHotKey::Assign).
  void Assign(const TQvHotKeyCollection& source);

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  int UpdateCount() const { return updateCount_; }

 private:
  TQvHotKeys* owner_;
  std::vector<std::unique_ptr<TQvHotKey>> items_;
  int updateCount_ = 0;
};

class TQvHotKey {
 public:
  explicit TQvHotKey(TQvHotKeyCollection& collection);
  virtual ~TQvHotKey();
  TQvHotKey(const TQvHotKey&) = delete;
  TQvHotKey& operator=(const TQvHotKey&) = delete;

  TQvHotKeyCollection& Collection() const { return collection_; }
  int Index() const;

  // True while the combination is registered with the system.
  bool Enabled() const { return enabled_; }
  // True when the system refused the combination at the last attempt to
  // register it: another program holds it.
  bool Refused() const { return refused_; }
  void SetEnabled(bool enabled);
  std::int32_t ID() const { return id_; }
  TShortCut HotKey() const { return hotKey_; }
  // A different value re-registers under the new combination when enabled.
  void SetHotKey(TShortCut hotKey);
  // Bits 13-15 of HotKey; hkExt is never reported.
  THKModifiers Modifiers() const;
  // A different set leaves the item unregistered until Enabled is written.
  void SetModifiers(THKModifiers modifiers);

  // Copies `source`'s ID and HotKey into this item, unregistered; neither
  // Enabled nor OnHotKey is copied.
  virtual void Assign(const TQvHotKey& source);
  // Raises OnHotKey.
  virtual void DoHotKey();
  THotKeyHandler OnHotKey;

 private:
  void RegisterKey();
  void UnregisterKey();

  TQvHotKeyCollection& collection_;
  bool enabled_ = false;
  bool refused_ = false;
  std::int32_t id_;
  TShortCut hotKey_ = 0;
};

class TQvHotKeys : public TComponent {
 public:
  explicit TQvHotKeys(Platform& platform);
  ~TQvHotKeys() override;
  std::string_view ClassName() const override { return "TQvHotKeys"; }

  TQvHotKeyCollection& HotKeys() { return *hotKeys_; }
  void SetHotKeys(const TQvHotKeyCollection& source) { hotKeys_->Assign(source); }

  WindowHandle Handle() const { return window_->Handle(); }
  IHotKeys& System() const { return platform_.hotKeys; }

  // The hidden window's procedure: WM_HOTKEY for an item raises its
  // OnHotKey, everything else goes to the default processing.
  virtual LResult WndProc(std::uint32_t message, WParam wParam, LParam lParam);

 private:
  Platform& platform_;
  std::unique_ptr<IMessageWindow> window_;
  std::unique_ptr<TQvHotKeyCollection> hotKeys_;
};

// The hot-key edit, with OnSetHotKey after every key release.
class THotKeyEx : public THotKey {
 public:
  std::string_view ClassName() const override { return "THotKeyEx"; }
  void KeyUp(std::uint32_t message, std::uint16_t& key, TShiftState shift) override;
  TNotifyHandler OnSetHotKey;
};

}  // namespace corvelle
