/*
 * Exercises the command set that drives the tray-icon grid: which actions are enabled, shortcuts,
 * the popup menu, the per-icon state commands, moves and the restore command. The fixture builds a
 * fake platform whose hook library logs its HookOn/HookOff calls into hook. It fills a
 * TQvOwnedTrayIconListEx through NIM_ADD notifications and wires a grid, a HookLink and
 * TIconCommands over that one list. Tests change the list or the grid row, then call
 * UpdateIconActions or execute actions. They check the icons, the hook log, the shell calls and
 * the posted messages.
 */
#include "app/icon_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"

namespace corvelle {
namespace {

constexpr char kLibraryPath[] = "C:\\Program Files\\Corvelle\\Razido.dll";

class IconCommandsTest : public ::testing::Test {
 protected:
  // The hook library at kLibraryPath gets two exports that log "on" and "off", so tests can read
  // the order in which the hook is switched around other calls.
  IconCommandsTest() {
    fake.system.executablePath = "C:\\Program Files\\Corvelle\\corvelle.exe";
    auto& exports = fake.modules.AddLibrary(kLibraryPath).exports;
    exports["HookOn"] = [this] { hook.push_back("on"); };
    exports["HookOff"] = [this] { hook.push_back("off"); };
  }

  // Each executable name is built from the current count, so repeated calls keep making new names
  // (PROG0, PROG1, ...) and so new icons. UpdateRowCount afterwards keeps the grid's rows in step
  // with the list.
  void AddIcons(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string exe = "C:\\P\\PROG" + std::to_string(list.Count()) + ".EXE";
      list.HandleNotification(
          fake::MakeNotifyRecord(nim::NIM_ADD, fake.AddProgramWindow(exe), 1, 0x5000, u"tip"));
    }
    grid.UpdateRowCount();
  }
  // The result's order matches the cases' expected vectors: show, hide, hide if inactive, mark
  // new, mark old, up, down, restore.
  std::vector<bool> Enabled() {
    std::vector<bool> result;
    for (TAction* a : {&commands.aShowIcon, &commands.aHideIcon, &commands.aHideInactiveIcon,
                       &commands.aMarkAsNew, &commands.aMarkAsOld, &commands.aMoveUp,
                       &commands.aMoveDown, &commands.aRestoreIcons}) {
      result.push_back(a->Enabled());
    }
    return result;
  }

  // Members are built in declaration order and later ones take earlier ones: the grid needs list,
  // and commands needs form, grid, list and link, so this order must be kept.
  fake::FakePlatform fake;
  std::vector<std::string> hook;
  TQvOwnedTrayIconListEx list{fake};
  TForm form{"TfrmMain"};
  TQvTrayGrid& grid = form.Create<TQvTrayGrid>("TrayGrid", fake.platform, &list);
  // The terminate callback logs into the same hook vector, so it would show up in the tests'
  // expected sequences.
  HookLink link{fake, [this] { hook.push_back("terminate"); }};
  TIconCommands commands{form, fake.platform, grid, &list, link};
};

TEST_F(IconCommandsTest, EnabledStateFollowsTheListAndTheCurrentRow) {
  const struct {
    int icons;
    int row;
    std::vector<bool> enabled;
  } cases[] = {
      {0, 0, {false, false, false, false, false, false, false, true}},
      {1, 0, {true, true, true, true, true, false, false, true}},
      {3, 0, {true, true, true, true, true, false, true, true}},
      {3, 1, {true, true, true, true, true, true, true, true}},
      {3, 2, {true, true, true, true, true, true, false, true}},
  };
  for (const auto& c : cases) {
    // Only the difference is added, so the cases build on each other and must list non-decreasing
    // icon counts. With 3 icons at row 0, move up is off and move down on; at row 2 it is the
    // reverse; restore stays enabled even with no icons.
    AddIcons(c.icons - list.Count());
    grid.SetRow(c.row);
    commands.UpdateIconActions();
    EXPECT_EQ(Enabled(), c.enabled) << c.icons << " icons, row " << c.row;
  }
}

TEST_F(IconCommandsTest, ShortcutsOfDisabledCommandsDoNothing) {
  commands.UpdateIconActions();
  // With no icons the Ctrl+N command is disabled, so the form reports the key as not handled.
  EXPECT_FALSE(form.IsShortCut(scut::scCtrl | 'N'));
  AddIcons(1);
  commands.UpdateIconActions();
  // The access time is spoiled first so that the shortcut's effect, resetting it to today, can be
  // seen.
  list.Items(0).LastAccessTime = 1;
  EXPECT_TRUE(form.IsShortCut(scut::scCtrl | 'N'));
  EXPECT_EQ(list.Items(0).LastAccessTime, fake.timers.Today());
}

TEST_F(IconCommandsTest, MenuHoldsTheCommandsInOrder) {
  std::vector<std::string> captions;
  TMenuItem& items = commands.ppmnTrayIconsLst.Items();
  for (std::size_t i = 0; i < items.Count(); ++i) captions.push_back(items.Items(i).Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Show icon", "Hide icon", "Hide icon, if inactive",
                                                "-", "Mark as \"new\"", "Mark as \"old\"", "-",
                                                "Move icon up", "Move icon down"}));
  EXPECT_EQ(grid.PopupMenu, &commands.ppmnTrayIconsLst);
  EXPECT_EQ(commands.aMarkAsOld.ShortCut(), 16463);
  EXPECT_EQ(commands.aRestoreIcons.Category(), "");
  EXPECT_EQ(commands.aHideInactiveIcon.ImageIndex(), 2);
}

TEST_F(IconCommandsTest, MenuMarksTheCommandOfTheSelectedIconsStateAndKeepsItsPictures) {
  AddIcons(2);
  TMenuItem& items = commands.ppmnTrayIconsLst.Items();
  // Opening the menu runs its OnPopup, which sets the check marks; the first three items must stay
  // radio items showing the picture at their own index.
  auto marks = [&] {
    commands.ppmnTrayIconsLst.Popup(0, 0);  // no peer: only its OnPopup runs
    std::vector<bool> checked;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(items.Items(i).RadioItem) << i;
      EXPECT_EQ(items.Items(i).ImageIndex, static_cast<int>(i)) << "the picture of its state";
      checked.push_back(items.Items(i).Checked);
    }
    return checked;
  };
  const struct {
    const char* state;
    bool autoHide;
    bool hidden;
    std::vector<bool> checked;  // show, hide, hide while inactive
  } cases[] = {
      {"shown", false, false, {true, false, false}},
      {"hidden", false, true, {false, true, false}},
      {"hidden while inactive", true, true, {false, false, true}},
      {"hidden while inactive, shown now", true, false, {false, false, true}},
  };
  for (const auto& c : cases) {
    TQvOwnedTrayIcon& icon = list.Items(1);
    // Auto-hide is cleared before hidden is set and set again afterwards, so each case starts from
    // a known state whatever the previous case left. The last case shows that auto-hide takes the
    // mark even while the icon is shown.
    icon.SetAutoHide(false);
    icon.SetHidden(c.hidden);
    icon.SetAutoHide(c.autoHide);
    grid.SetRow(1);
    EXPECT_EQ(marks(), c.checked) << c.state;
    // The other row's icon is shown: its menu marks "Show icon".
    grid.SetRow(0);
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false})) << c.state;
  }
  while (list.Count() > 0) list.DeleteIcon(0);
  grid.UpdateRowCount();
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, false})) << "no icon, no mark";
}

TEST_F(IconCommandsTest, StateCommandsActOnTheSelectedIcon) {
  AddIcons(2);
  grid.SetRow(1);
  TQvOwnedTrayIcon& icon = list.Items(1);
  icon.SetAutoHide(true);
  // Hiding clears auto-hide; hiding while inactive sets it and keeps the icon hidden; showing
  // clears both. Only the selected row's icon changes.
  commands.aHideIcon.Execute();
  EXPECT_FALSE(icon.AutoHide());
  EXPECT_TRUE(icon.IsHidden());
  commands.aHideInactiveIcon.Execute();
  EXPECT_TRUE(icon.AutoHide());
  EXPECT_TRUE(icon.IsHidden());
  commands.aShowIcon.Execute();
  EXPECT_FALSE(icon.AutoHide());
  EXPECT_FALSE(icon.IsHidden());
  EXPECT_FALSE(list.Items(0).IsHidden());
}

TEST_F(IconCommandsTest, MarkingOldPutsTheIconAHundredDaysBeyondTheLimit) {
  AddIcons(1);
  list.RecentlyUsedInterval = 5;
  list.HideLongTimeNotUsed = true;
  commands.aMarkAsOld.Execute();
  // With RecentlyUsedInterval 5, marking as old sets the access time 5 + 100 = 105 days back, past
  // the limit, so the icon counts as long unused.
  EXPECT_EQ(list.Items(0).LastAccessTime, fake.timers.Today() - 105);
  EXPECT_TRUE(list.Items(0).IsLongTimeNotUsed());
  commands.aMarkAsNew.Execute();
  EXPECT_EQ(list.Items(0).LastAccessTime, fake.timers.Today());
  EXPECT_FALSE(list.Items(0).IsLongTimeNotUsed());
}

TEST_F(IconCommandsTest, MovesFollowTheIconAndRefreshTheCommands) {
  AddIcons(2);
  const std::string first = list.Items(0).GetExeName();
  commands.UpdateIconActions();
  // Moving row 0 down puts the icon at row 1 and the grid follows it. The actions are refreshed by
  // the move itself, without another UpdateIconActions.
  commands.aMoveDown.Execute();
  EXPECT_EQ(list.Items(1).GetExeName(), first);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_FALSE(commands.aMoveDown.Enabled());
  EXPECT_TRUE(commands.aMoveUp.Enabled());
}

TEST_F(IconCommandsTest, RestoreSwitchesTheHookOffAndOnAroundDirectCalls) {
  AddIcons(2);
  // Loading the hook library switches every icon to UseThread; hook is cleared so that only
  // Restore's calls are logged.
  link.LoadHookLibrary(list.Handle());
  for (int i = 0; i < list.Count(); ++i) ASSERT_TRUE(list.Items(i).UseThread);
  hook.clear();
  std::vector<bool> threadedDuringCalls;
  // The interceptor stands in for each shell call, logging "call" and every icon's UseThread flag
  // at that moment.
  fake.shell.interceptor = [&](std::uint32_t, const NotifyIconData&) {
    hook.push_back("call");
    for (int i = 0; i < list.Count(); ++i) threadedDuringCalls.push_back(list.Items(i).UseThread);
    return false;
  };
  commands.aRestoreIcons.Execute();
  // There is one call per icon between off and on; both calls see both icons unthreaded, giving
  // four false flags; no sleep is taken.
  EXPECT_EQ(hook, (std::vector<std::string>{"off", "call", "call", "on"}));
  EXPECT_EQ(threadedDuringCalls, std::vector<bool>(4, false));
  EXPECT_TRUE(fake.timers.sleeps.empty());
  for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Items(i).UseThread);

  // Programs that added icons while the hook was off are asked again.
  fake.timers.Advance(10);
  const std::uint32_t taskbarCreated = fake.windows.RegisterWindowMessage("TaskbarCreated");
  std::vector<WindowHandle> told;
  for (const fake::PostedMessage& post : fake.windows.posted) {
    if (post.message == taskbarCreated) told.push_back(post.window);
  }
  EXPECT_EQ(told, (std::vector<WindowHandle>{list.Items(0).Wnd, list.Items(1).Wnd}));
}

TEST_F(IconCommandsTest, AFailureInsideRestoreStillRestoresThreadsAndTheHook) {
  AddIcons(2);
  link.LoadHookLibrary(list.Handle());
  hook.clear();
  fake.shell.interceptor = [](std::uint32_t, const NotifyIconData&) -> bool {
    throw std::runtime_error("shell gone");
  };
  // The shell exception escapes Execute, yet the hook is switched back on, the library stays
  // loaded and threading is restored.
  EXPECT_THROW(commands.aRestoreIcons.Execute(), std::runtime_error);
  EXPECT_EQ(hook, (std::vector<std::string>{"off", "on"}));
  EXPECT_TRUE(link.Loaded());
  for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Items(i).UseThread);

  // Without a list nothing happens at all.
  commands.SetTrayIconList(nullptr);
  hook.clear();
  commands.aRestoreIcons.Execute();
  EXPECT_TRUE(hook.empty());
}

}  // namespace
}  // namespace corvelle
