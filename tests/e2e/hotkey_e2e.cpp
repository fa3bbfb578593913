// Global hot keys against the real system: a combination typed on the X
// display reaches TQvHotKeys as WM_HOTKEY, and the system refuses a
// combination that is already taken.

#include "platform/win32/win32_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/forms.h"
#include "framework/win32/win32_peers.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_platform.h"
#include "support/hotkey.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

constexpr TShortCut kCtrlAltH = 49224;

class HotKeyE2E : public ::testing::Test {
 protected:
  win32::Win32Platform win;
  win32::Win32PeerFactory peers;
  TApplication app{win};
  TForm& form = app.CreateForm("frmHotKeys", "TfrmHotKeys");
  TQvHotKeys& hotKeys = form.Create<TQvHotKeys>("hkMain", win.platform());

  void SetUp() override { app.SetPeerFactory(&peers); }

  TQvHotKey& AddCtrlAltH(TQvHotKeys& component) {
    TQvHotKey& item = component.HotKeys().Add();
    item.SetModifiers({THKModifier::hkCtrl, THKModifier::hkAlt});
    item.SetHotKey(kCtrlAltH);
    item.SetEnabled(true);
    return item;
  }
};

TEST_F(HotKeyE2E, TypedCombinationRaisesOnHotKey) {
  TQvHotKey& item = AddCtrlAltH(hotKeys);
  ASSERT_TRUE(item.Enabled()) << "Ctrl+Alt+H is taken on this desktop";
  int raised = 0;
  item.OnHotKey = [&](TQvHotKey& sender) {
    EXPECT_EQ(&sender, &item);
    ++raised;
  };

  // X delivers keys to the focused window: a Wine window must have the focus.
  const std::string title = "Corvelle hot keys " + std::to_string(::GetCurrentProcessId());
  form.SetCaption(title);
  form.SetBounds(40, 40, 320, 200);
  form.Show();
  // X input can be lost while the focus moves: typed again only while no
  // hot key has arrived at all.
  EXPECT_TRUE(e2e::GiveInput(
      {.give = [&] { return e2e::TypeKeys(win32::ToHwnd(form.Handle()), title, "ctrl+alt+h"); },
       .effect = [&] { return raised > 0; },
       .trace = [&] { return std::to_string(raised); }}))
      << "no WM_HOTKEY arrived";
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(app.Forms().front()->Visible());
}

TEST_F(HotKeyE2E, ATakenCombinationIsRefusedAndStaysDisabled) {
  TQvHotKey& first = AddCtrlAltH(hotKeys);
  ASSERT_TRUE(first.Enabled());

  TQvHotKeys& other = form.Create<TQvHotKeys>("hkOther", win.platform());
  TQvHotKey& second = AddCtrlAltH(other);
  EXPECT_FALSE(second.Enabled());
  EXPECT_NE(second.ID(), first.ID());

  // Once the first lets go, the second can have it.
  first.SetEnabled(false);
  second.SetEnabled(true);
  EXPECT_TRUE(second.Enabled());
}

TEST_F(HotKeyE2E, HotKeyEditReportsWhatTheUserTyped) {
  const std::string title = "Corvelle hot-key edit " + std::to_string(::GetCurrentProcessId());
  form.SetCaption(title);
  form.SetBounds(40, 40, 320, 200);
  auto& edit = form.Create<THotKeyEx>("hkTrayIconManager");
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 200, 24);
  edit.SetRules({THKInvalidKey::hcShift, THKInvalidKey::hcNone},
                {THKModifier::hkCtrl, THKModifier::hkAlt});
  edit.SetHotKey(kCtrlAltH);
  TQvHotKey& item = AddCtrlAltH(hotKeys);
  int reports = 0;
  edit.OnSetHotKey = [&](TComponent&) {
    ++reports;
    item.SetHotKey(edit.HotKey());
  };
  form.Show();
  const HWND window = win32::ToHwnd(edit.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::SendMessageA(window, HKM_GETHOTKEY, 0, 0), 0x0648) << "Ctrl+Alt+H shown";

  ::SetForegroundWindow(win32::ToHwnd(form.Handle()));
  ::SetFocus(window);
  ASSERT_EQ(::GetFocus(), window);

  // Keyboard input as the user gives it: Ctrl and Alt held, J pressed, all
  // let go. (xdotool's keys reach Wine through its desktop window, which hands
  // them to hot keys but not to the focus of another program's thread.)
  ASSERT_TRUE(e2e::PressKeys({vk::VK_CONTROL, vk::VK_MENU, 'J'}));

  constexpr TShortCut kCtrlAltJ = 49226;
  EXPECT_TRUE(e2e::WaitUntil([&] { return item.HotKey() == kCtrlAltJ; }))
      << "the edit shows " << edit.HotKey();
  EXPECT_TRUE(item.Enabled()) << "registered again under the new combination";
  EXPECT_TRUE(e2e::WaitUntil([&] { return reports == 3; }))
      << reports << " releases reported: the modifiers' count too";
}

}  // namespace
}  // namespace corvelle
