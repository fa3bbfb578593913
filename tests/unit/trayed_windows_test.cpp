/*
 * Tests for TTrayedWindows, which hides a program's window behind an icon of its own and shows it
 * again when that icon is pressed. Further tests cover the main form's hot key and taskbar restart
 * around it. AddWindow makes a fake Notepad window with a big icon, and Press sends an icon a
 * mouse message the way the notification area would. Trayed icons go through workers, so checks on
 * shell calls run RunWorkers first. The form fixture starts a whole main form and leaves out adds
 * for the form's own icon.
 */
#include "app/trayed_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/main_form_fixture.h"

namespace corvelle {
namespace {

class TrayedWindowsTest : public ::testing::Test {
 protected:
  WindowHandle AddWindow(std::string title) {
    const WindowHandle window = fake.AddProgramWindow("NOTEPAD.EXE", "Notepad", std::move(title));
    // This big icon is the one the first test expects copied as the tray picture.
    fake.windows.Window(window).bigIcon = 0x7777;
    return window;
  }
  // The press of a mouse button on the icon, as the notification area sends it.
  void Press(const TQvtrayIcon& icon, std::uint32_t mouseMessage = msg::WM_LBUTTONDOWN) {
    fake.windows.SendMessage(icon.Handle(), TrayCallbackMessage, icon.IconID, mouseMessage);
  }
  // Runs pending workers first, so adds still queued are counted, then lists the ID of each add in
  // order.
  std::vector<std::uint32_t> AddedIds() {
    fake.shell.RunWorkers();
    std::vector<std::uint32_t> ids;
    for (const auto& call : fake.shell.calls) {
      if (call.message == nim::NIM_ADD) ids.push_back(call.data.uID);
    }
    return ids;
  }

  fake::FakePlatform fake;
  TTrayedWindows trayed{fake};
};

TEST_F(TrayedWindowsTest, HidesTheWindowBehindAnIconOfItsOwn) {
  const WindowHandle window = AddWindow(std::string(70, 'T'));
  trayed.MinimizeWindowToTray(window);
  ASSERT_EQ(trayed.Count(), 1u);
  const TQvtrayIcon& icon = trayed.Items(0);
  EXPECT_EQ(icon.Wnd, window);
  // The tray picture is a copy of the window's big icon, not that handle itself.
  EXPECT_EQ(fake.windows.iconOrigin.at(icon.Icon), "copy of 0x7777");
  EXPECT_TRUE(icon.UseThread);
  EXPECT_EQ(fake.windows.shown[window], wnd::SW_HIDE);
  // The add only reaches the shell once the workers run.
  fake.shell.RunWorkers();
  ASSERT_EQ(fake.shell.calls.size(), 1u);
  EXPECT_EQ(fake.shell.calls[0].message, nim::NIM_ADD);
  // The tip holds 63 characters and its NUL.
  EXPECT_EQ(std::string(fake.shell.calls[0].data.szTip), std::string(63, 'T'));
}

// A program that stopped answering is sent to the tray and brought back
// without Corvelle ever waiting for it: its icon asked with a bound (the class
// icon stands in), its window shown and hidden by posted commands.
TEST_F(TrayedWindowsTest, AHungWindowIsTrayedAndRestoredWithoutWaitingForIt) {
  const WindowHandle window = AddWindow("Frozen");
  fake.windows.Window(window).classIcon = 0x6666;
  // Marked hung, so any wait on this window is counted in waitsOnHung, which must stay 0.
  fake.windows.hung.insert(window);

  trayed.MinimizeWindowToTray(window);
  ASSERT_EQ(trayed.Count(), 1u);
  EXPECT_EQ(fake.windows.iconOrigin.at(trayed.Items(0).Icon), "copy of 0x6666");
  EXPECT_EQ(fake.windows.shown[window], wnd::SW_HIDE);

  Press(trayed.Items(0));
  // The press removes the icon and restores the window at once.
  EXPECT_EQ(trayed.Count(), 0u);
  EXPECT_EQ(fake.windows.shown[window], wnd::SW_RESTORE);
  EXPECT_EQ(fake.windows.broughtToTop.back(), window);
  EXPECT_EQ(fake.windows.waitsOnHung, 0);
}

// The icon shows a picture the program owns, whatever the system lends:
// the window's icon copied, else its executable's, else the system's
// application icon; it goes when the window comes back.
TEST_F(TrayedWindowsTest, TheIconsPictureIsTheProgramsOwnAndNeverBlank) {
  struct Case {
    const char* what;
    bool copiesRefused;
    bool exeHasIcon;
    IconHandle windowIcon;
    const char* origin;
  };
  const Case cases[] = {
      {"copy", false, true, 0x7777, "copy of 0x7777"},
      {"no copy: the exe's", true, true, 0x7777, "exe of "},
      {"no icon at all: the exe's", false, true, 0, "exe of "},
      {"nothing: the application's", true, false, 0x7777, "application"},
  };
  // Each case uses a fresh platform so one case's icon origins and live copies cannot carry into
  // the next; an exe origin ends in the process ID.
  for (const Case& c : cases) {
    fake::FakePlatform local;
    TTrayedWindows localTrayed{local};
    const WindowHandle window = local.AddProgramWindow("APP.EXE", "AppWnd", "App");
    local.windows.Window(window).bigIcon = c.windowIcon;
    local.windows.foreignIconsRefused = c.copiesRefused;
    const std::uint32_t processId = local.windows.GetWindowThreadProcessId(window);
    if (c.exeHasIcon) local.windows.processesWithIcon.insert(processId);

    localTrayed.MinimizeWindowToTray(window);
    const IconHandle picture = localTrayed.Items(0).Icon;
    ASSERT_NE(picture, 0u) << c.what;
    const std::string expected =
        std::string(c.origin) +
        (std::string(c.origin) == "exe of " ? std::to_string(processId) : "");
    EXPECT_EQ(local.windows.iconOrigin.at(picture), expected) << c.what;
    local.shell.RunWorkers();
    // The add sent to the shell uses the same picture the item holds.
    EXPECT_EQ(local.shell.calls.at(0).data.hIcon, picture) << c.what;

    localTrayed.RestoreAll();
    // After RestoreAll no icon copy is left, whichever source the picture came from.
    EXPECT_TRUE(local.windows.liveIconCopies.empty()) << c.what;
  }
}

TEST_F(TrayedWindowsTest, IdsAreNeverReused) {
  // The counter is read before any minimize here; the four IDs follow it one by one, and restoring
  // the first three does not let the fourth take base + 1 again.
  const std::uint32_t base = TrayedWindowCounter();
  for (int i = 0; i < 3; ++i) trayed.MinimizeWindowToTray(AddWindow("w"));
  trayed.RestoreAll();
  trayed.MinimizeWindowToTray(AddWindow("w"));
  EXPECT_EQ(AddedIds(), (std::vector<std::uint32_t>{base + 1, base + 2, base + 3, base + 4}));
}

TEST_F(TrayedWindowsTest, AnyPressRestoresAndTheIconOutlivesItsOwnHandler) {
  for (std::uint32_t press : {msg::WM_LBUTTONDOWN, msg::WM_RBUTTONDOWN}) {
    SCOPED_TRACE(press);
    const WindowHandle window = AddWindow("w");
    trayed.MinimizeWindowToTray(window);
    fake.shell.RunWorkers();
    fake.shell.calls.clear();
    // Taken now, since pressing removes the item from the list.
    const WindowHandle iconWindow = trayed.Items(0).Handle();

    // Both buttons restore; the delete goes through a worker like the add.
    Press(trayed.Items(0), press);
    EXPECT_EQ(trayed.Count(), 0u);
    EXPECT_EQ(fake.windows.shown[window], wnd::SW_RESTORE);
    EXPECT_EQ(fake.windows.broughtToTop.back(), window);
    fake.shell.RunWorkers();
    ASSERT_EQ(fake.shell.calls.size(), 1u);
    EXPECT_EQ(fake.shell.calls[0].message, nim::NIM_DELETE);
    // Freed only once the handler that ran the restore has returned.
    EXPECT_TRUE(fake.windows.IsWindow(iconWindow));
    // Delivering the posted messages is what frees the icon's window.
    fake.windows.DeliverPosted();
    EXPECT_FALSE(fake.windows.IsWindow(iconWindow));
  }
}

TEST_F(TrayedWindowsTest, AWindowClosedWhileHiddenLosesItsIconQuietly) {
  const WindowHandle window = AddWindow("w");
  trayed.MinimizeWindowToTray(window);
  const TQvtrayIcon& icon = trayed.Items(0);
  fake.windows.DestroyWindow(window);
  // The window is already destroyed, so the press has nothing to show; the icon is still removed
  // once posted messages are delivered.
  Press(icon);
  fake.windows.DeliverPosted();
  EXPECT_EQ(trayed.Count(), 0u);
}

TEST_F(TrayedWindowsTest, RestoringAllAtTheEndRemovesTheIconsDirectly) {
  const WindowHandle first = AddWindow("a");
  const WindowHandle second = AddWindow("b");
  trayed.MinimizeWindowToTray(first);
  trayed.MinimizeWindowToTray(second);
  fake.shell.RunWorkers();
  fake.shell.calls.clear();
  // At the end, windows come back in the order they were trayed, and their deletes are sent
  // directly rather than by workers.
  trayed.RestoreAll();
  EXPECT_EQ(fake.windows.broughtToTop, (std::vector<WindowHandle>{first, second}));
  ASSERT_EQ(fake.shell.calls.size(), 2u);
  for (const auto& call : fake.shell.calls) {
    EXPECT_EQ(call.message, nim::NIM_DELETE);
    EXPECT_FALSE(call.byWorker);
  }
}

// Leaves out the form's own icon ID, so only trayed windows' adds remain.
class TrayedWindowsFormTest : public ::testing::Test, public testing::MainFormHarness {
 protected:
  std::vector<std::uint32_t> Adds() {
    fake.shell.RunWorkers();
    std::vector<std::uint32_t> ids;
    for (const auto& call : fake.shell.calls) {
      if (call.message == nim::NIM_ADD && call.data.uID != OwnTrayIconID) {
        ids.push_back(call.data.uID);
      }
    }
    return ids;
  }
};

// A restarted taskbar knows no icon: every trayed window's comes back, in
// order, or its window could never be shown again.
TEST_F(TrayedWindowsFormTest, ATaskbarRestartAddsEveryTrayedWindowsIconAgain) {
  // Three windows are trayed by the hot key and the second is restored, so the restart must add
  // again exactly the first and third, in that order.
  TfrmMain& form = Start();
  std::vector<WindowHandle> windows;
  for (const char* title : {"One", "Two", "Three"}) {
    windows.push_back(fake.AddProgramWindow("EDITOR.EXE", "Editor", title));
    fake.windows.Activate(windows.back());
    form.hkMainHotKeys2HotKey();
  }
  TTrayedWindows& trayed = *form.Running().TrayedWindowIcons;
  trayed.RestoreTrayedWindow(trayed.Items(1));
  std::vector<std::uint32_t> ids{trayed.Items(0).IconID, trayed.Items(1).IconID};
  Adds();
  fake.shell.calls.clear();

  // The registered TaskbarCreated message is sent straight to the form's WndProc.
  form.WndProc(fake.windows.RegisterWindowMessage("TaskbarCreated"), 0, 0);
  EXPECT_EQ(Adds(), ids);
  EXPECT_EQ(trayed.Items(0).Wnd, windows[0]);
  EXPECT_EQ(trayed.Items(1).Wnd, windows[2]);
  EXPECT_EQ(fake.windows.shown[windows[2]], wnd::SW_HIDE);  // still hidden
}

// Hiding the taskbar or the desktop would put their restore icon into the
// very notification area they take away.
TEST_F(TrayedWindowsFormTest, TheHotKeyRefusesTheShellsWindowsAndCorvellesOwn) {
  TfrmMain& form = Start();
  // Each shell class is refused: no icon is made and the window gets no show command.
  for (const char* shellClass : {"Shell_TrayWnd", "Shell_SecondaryTrayWnd", "Progman", "WorkerW"}) {
    const WindowHandle window = fake.AddProgramWindow("EXPLORER.EXE", shellClass);
    fake.windows.Activate(window);
    form.hkMainHotKeys2HotKey();
    EXPECT_EQ(form.Running().TrayedWindowIcons->Count(), 0u) << shellClass;
    EXPECT_EQ(fake.windows.shown.count(window), 0u) << shellClass;
  }
  // Any window of Corvelle's process, not only the main one.
  fake.windows.Activate(fake.windows.AddWindow(fake.system.currentProcessId, "CorvelleHint"));
  form.hkMainHotKeys2HotKey();
  EXPECT_EQ(form.Running().TrayedWindowIcons->Count(), 0u);
  EXPECT_TRUE(Adds().empty());
}

TEST_F(TrayedWindowsFormTest, TheHotKeyTakesTheTopOwnerAndRefusesTheProgramsOwnWindows) {
  TfrmMain& form = Start();
  const WindowHandle main = fake.AddProgramWindow("EDITOR.EXE", "Editor", "Editor");
  const WindowHandle dialog = fake.windows.AddWindow(fake.windows.GetWindowThreadProcessId(main),
                                                     "#32770", "Save as", main);
  // Neither the form's window nor its application window is trayed.
  for (WindowHandle own : {form.Handle(), form.ApplicationWindow()}) {
    fake.windows.SetForegroundWindow(own);
    form.hkMainHotKeys2HotKey();
  }
  EXPECT_EQ(form.Running().TrayedWindowIcons->Count(), 0u);

  // The dialog is owned by the editor's main window, so the hot key trays that main window
  // instead.
  fake.windows.SetForegroundWindow(dialog);
  form.hkMainHotKeys2HotKey();
  ASSERT_EQ(form.Running().TrayedWindowIcons->Count(), 1u);
  EXPECT_EQ(form.Running().TrayedWindowIcons->Items(0).Wnd, main);

  // The end of the program brings it back.
  Stop();
  // Stop restores the window still trayed.
  EXPECT_EQ(fake.windows.shown[main], wnd::SW_RESTORE);
}

}  // namespace
}  // namespace corvelle
