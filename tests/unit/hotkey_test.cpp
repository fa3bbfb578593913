#include "support/hotkey.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/forms.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

constexpr TShortCut kCtrlAltH = 49224;
constexpr TShortCut kCtrlAltI = 49225;
constexpr std::uint32_t kCtrlAlt = hk::MOD_ALT | hk::MOD_CONTROL;

class HotKeyTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  TApplication app{fake};
  TForm& form = app.CreateForm("frmMain", "TfrmMain");
  TQvHotKeys& hotKeys = form.Create<TQvHotKeys>("hkMain", fake);

  // An item set up as the main window's stored form data does: modifiers,
  // key, enabled state, handler.
  TQvHotKey& AddItem(TShortCut hotKey) {
    TQvHotKey& item = hotKeys.HotKeys().Add();
    item.SetModifiers({THKModifier::hkCtrl, THKModifier::hkAlt});
    item.SetHotKey(hotKey);
    item.SetEnabled(true);
    return item;
  }
};

TEST_F(HotKeyTest, IdentifiersAreTakenInOrderAndNeverReused) {
  const auto base = static_cast<std::int32_t>(UsedHotKeyIDs().size());
  std::vector<std::int32_t> ids;
  {
    TQvHotKeyCollection first(nullptr);
    for (int i = 0; i < 3; ++i) ids.push_back(first.Add().ID());
  }
  TQvHotKeyCollection second(nullptr);
  for (int i = 0; i < 3; ++i) ids.push_back(second.Add().ID());
  EXPECT_EQ(ids,
            (std::vector<std::int32_t>{base, base + 1, base + 2, base + 3, base + 4, base + 5}));
}

TEST_F(HotKeyTest, ModifierBitsOfTheKeyReachTheSystemAsFlags) {
  TQvHotKey& item = hotKeys.HotKeys().Add();
  item.SetHotKey(kCtrlAltH);
  EXPECT_EQ(item.Modifiers(), (THKModifiers{THKModifier::hkCtrl, THKModifier::hkAlt}));
  EXPECT_TRUE(fake.hotKeys.calls.empty());  // not enabled: nothing registered
  item.SetEnabled(true);
  ASSERT_EQ(fake.hotKeys.calls.size(), 1u);
  EXPECT_EQ(fake.hotKeys.calls[0], (fake::HotKeyCall{true, hotKeys.Handle(), item.ID(), 3, 0x48}));
  EXPECT_TRUE(item.Enabled());

  item.SetEnabled(true);  // already registered: no second call
  EXPECT_EQ(fake.hotKeys.RegisterCalls(), 1u);
}

TEST_F(HotKeyTest, StoredSetUpRegistersOnceWhenEnabled) {
  TQvHotKey& item = AddItem(kCtrlAltH);
  EXPECT_EQ(fake.hotKeys.RegisterCalls(), 1u);
  EXPECT_TRUE(item.Enabled());
  EXPECT_TRUE(fake.hotKeys.IsRegistered(kCtrlAlt, 'H'));
}

TEST_F(HotKeyTest, ModifiersFlagsTable) {
  struct Case {
    THKModifiers modifiers;
    std::uint32_t flags;
    TShortCut hotKey;
  } cases[] = {
      {{THKModifier::hkShift}, hk::MOD_SHIFT, 0x2048},
      {{THKModifier::hkAlt}, hk::MOD_ALT, 0x8048},
      {{THKModifier::hkShift, THKModifier::hkCtrl, THKModifier::hkAlt}, 7, 0xE048},
      {{THKModifier::hkExt}, 0, 0x0048},  // hkExt never reaches the system
  };
  for (const Case& c : cases) {
    TQvHotKey& item = hotKeys.HotKeys().Add();
    item.SetHotKey(kCtrlAltH);
    item.SetModifiers(c.modifiers);
    EXPECT_EQ(item.HotKey(), c.hotKey);
    item.SetEnabled(true);
    EXPECT_EQ(fake.hotKeys.calls.back().modifiers, c.flags);
    EXPECT_EQ(fake.hotKeys.calls.back().virtualKey, 0x48u);
    hotKeys.HotKeys().Delete(hotKeys.HotKeys().Count() - 1);
  }
}

TEST_F(HotKeyTest, ChangingTheKeyReRegistersChangingModifiersUnregisters) {
  TQvHotKey& item = AddItem(kCtrlAltH);
  item.SetHotKey(kCtrlAltI);
  EXPECT_TRUE(item.Enabled());
  EXPECT_FALSE(fake.hotKeys.IsRegistered(kCtrlAlt, 'H'));
  EXPECT_TRUE(fake.hotKeys.IsRegistered(kCtrlAlt, 'I'));

  item.SetModifiers({THKModifier::hkShift, THKModifier::hkAlt});
  EXPECT_FALSE(item.Enabled());
  EXPECT_EQ(fake.hotKeys.RegisteredCount(), 0u);
  item.SetEnabled(true);
  EXPECT_TRUE(fake.hotKeys.IsRegistered(hk::MOD_ALT | hk::MOD_SHIFT, 'I'));

  const std::size_t calls = fake.hotKeys.calls.size();
  item.SetModifiers({THKModifier::hkShift, THKModifier::hkAlt});  // the same set
  item.SetHotKey(item.HotKey());
  EXPECT_EQ(fake.hotKeys.calls.size(), calls);
  EXPECT_TRUE(item.Enabled());
}

TEST_F(HotKeyTest, ARefusedRegistrationStaysOffAndTheSameKeyDoesNotRetry) {
  fake.hotKeys.takenElsewhere.insert({kCtrlAlt, 'H'});
  TQvHotKey& item = AddItem(kCtrlAltH);
  EXPECT_FALSE(item.Enabled());
  EXPECT_TRUE(fake.dialogs.boxes.empty());  // no message
  item.SetHotKey(kCtrlAltH);
  EXPECT_EQ(fake.hotKeys.RegisterCalls(), 1u);
  EXPECT_FALSE(item.Enabled());

  // A second item with the combination of the first is refused as well.
  fake.hotKeys.takenElsewhere.clear();
  TQvHotKey& first = AddItem(kCtrlAltI);
  TQvHotKey& second = AddItem(kCtrlAltI);
  EXPECT_TRUE(first.Enabled());
  EXPECT_FALSE(second.Enabled());
}

TEST_F(HotKeyTest, UnregisteringHappensOnlyWhenEnabledAndOnDestruction) {
  TQvHotKey& item = hotKeys.HotKeys().Add();
  item.SetEnabled(false);
  EXPECT_TRUE(fake.hotKeys.calls.empty());
  AddItem(kCtrlAltH);
  hotKeys.HotKeys().Clear();
  EXPECT_EQ(fake.hotKeys.calls.back(),
            (fake::HotKeyCall{false, hotKeys.Handle(), fake.hotKeys.calls.back().id, 0, 0}));
  EXPECT_EQ(fake.hotKeys.RegisteredCount(), 0u);

  AddItem(kCtrlAltI);
  hotKeys.Free();  // the component unregisters its items before its window goes
  EXPECT_EQ(fake.hotKeys.RegisteredCount(), 0u);
  EXPECT_FALSE(fake.hotKeys.calls.back().registering);
}

TEST_F(HotKeyTest, AssignCopiesIdAndKeyLeavingTheTargetUnregistered) {
  TQvHotKey& source = AddItem(kCtrlAltH);
  TQvHotKey& target = AddItem(kCtrlAltI);
  bool sourceHandler = false;
  source.OnHotKey = [&](TQvHotKey&) { sourceHandler = true; };
  target.Assign(source);
  EXPECT_EQ(target.ID(), source.ID());
  EXPECT_EQ(target.HotKey(), kCtrlAltH);
  EXPECT_FALSE(target.Enabled());
  EXPECT_FALSE(static_cast<bool>(target.OnHotKey));
  EXPECT_FALSE(fake.hotKeys.IsRegistered(kCtrlAlt, 'I'));
  EXPECT_EQ(hotKeys.HotKeys().UpdateCount(), 0);

  // Copying a whole collection: new items with the source's ids, none registered.
  TQvHotKeyCollection copy(nullptr);
  copy.Assign(hotKeys.HotKeys());
  ASSERT_EQ(copy.Count(), 2u);
  EXPECT_EQ(copy.Items(0).ID(), source.ID());
  EXPECT_EQ(copy.Items(1).HotKey(), kCtrlAltH);
}

TEST_F(HotKeyTest, WmHotKeyRaisesOnlyTheFirstItemWithThatId) {
  std::vector<std::string> raised;
  TQvHotKey& first = AddItem(kCtrlAltH);
  first.OnHotKey = [&](TQvHotKey&) { raised.push_back("first"); };
  TQvHotKey& twin = AddItem(kCtrlAltI);
  twin.Assign(first);
  twin.OnHotKey = [&](TQvHotKey&) { raised.push_back("twin"); };

  fake.windows.SendMessage(hotKeys.Handle(), msg::WM_HOTKEY, static_cast<WParam>(first.ID()), 0);
  EXPECT_EQ(raised, std::vector<std::string>{"first"});

  // An identifier nobody has goes to the default processing, quietly.
  fake.windows.SendMessage(hotKeys.Handle(), msg::WM_HOTKEY, 0xBEEF, 0);
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(HotKeyTest, HandlerErrorsGoToTheApplicationAndTheComponentKeepsRunning) {
  TQvHotKey& item = AddItem(kCtrlAltH);
  int calls = 0;
  item.OnHotKey = [&](TQvHotKey&) {
    ++calls;
    throw std::runtime_error("Cannot show the window");
  };
  const auto id = static_cast<WParam>(item.ID());
  EXPECT_EQ(fake.windows.SendMessage(hotKeys.Handle(), msg::WM_HOTKEY, id, 0), 0);
  fake.windows.SendMessage(hotKeys.Handle(), msg::WM_HOTKEY, id, 0);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(fake.dialogs.boxes.size(), 2u);
  EXPECT_EQ(fake.dialogs.boxes[0].text, "Cannot show the window");
  EXPECT_EQ(fake.dialogs.boxes[0].caption, "Corvelle");
}

TEST_F(HotKeyTest, ItemsWithoutAnOwningComponentSwitchOnWithoutRegistering) {
  TQvHotKeyCollection loose(nullptr);
  TQvHotKey& item = loose.Add();
  item.SetHotKey(kCtrlAltH);
  item.SetEnabled(true);
  EXPECT_TRUE(item.Enabled());
  item.SetEnabled(false);
  EXPECT_TRUE(fake.hotKeys.calls.empty());
}

TEST_F(HotKeyTest, HotKeyExReportsEveryKeyReleaseAfterTheDefaultHandling) {
  auto& edit = form.Create<THotKeyEx>("hkTrayIconManager");
  edit.SetHotKey(kCtrlAltH);
  TQvHotKey& item = AddItem(kCtrlAltH);
  std::vector<std::string> order;
  edit.OnKeyUp = [&](TComponent&, std::uint16_t&, TShiftState) { order.push_back("keyup"); };
  edit.OnSetHotKey = [&](TComponent&) {
    order.push_back("set");
    item.SetHotKey(edit.HotKey());
  };

  // The user typed Ctrl+Alt+I: the edit shows it, then the keys come up,
  // the modifiers included.
  edit.SetHotKey(kCtrlAltI);
  for (std::uint32_t message : {msg::WM_KEYUP, msg::WM_SYSKEYUP, msg::WM_KEYDOWN}) {
    std::uint16_t key = vk::VK_MENU;
    edit.KeyUp(message, key, {});
  }
  EXPECT_EQ(order, (std::vector<std::string>{"keyup", "set", "keyup", "set", "keyup"}));
  EXPECT_TRUE(fake.hotKeys.IsRegistered(kCtrlAlt, 'I'));
  EXPECT_EQ(fake.hotKeys.RegisterCalls(), 2u);  // the second release changed nothing
}

}  // namespace
}  // namespace corvelle
