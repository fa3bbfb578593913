/*
 * Tests the support helpers against a fake platform. They cover path joining and splitting, naming
 * the executable behind a window with and without a per-process cache, the platform-family check,
 * owner-chain walking, window layering, and the task-window caption and icon. The cache tests
 * count process-list walks in the fake, to show when a lookup is served from memory and when it
 * must scan again.
 */
#include <gtest/gtest.h>

#include "support/utils.h"
#include "support/wnd_utils.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

// A separator is added only when the folder lacks one; the name is taken as given, so a leading
// backslash in it yields two.
TEST(JoinPath, AddsExactlyOneBackslash) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"\\Software\\Wystan\\Corvelle\\", "TrayIconManager",
       "\\Software\\Wystan\\Corvelle\\TrayIconManager"},
      {"TrayIconManager", "AutoHideFiles", "TrayIconManager\\AutoHideFiles"},
      {"C:\\Folder", "\\file.txt", "C:\\Folder\\\\file.txt"},  // Name is left alone
      {"C:\\", "x", "C:\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << c.dir;
}

TEST(FileNameParts, SplitFoldersAndExtensions) {
  EXPECT_EQ(ExtractFileName("C:\\a\\b\\VOLUME.EXE"), "VOLUME.EXE");
  // Only a dot in the last path part counts, so a dotted folder name is not taken as an extension.
  EXPECT_EQ(ExtractFileBaseName("C:\\a.dir\\VOLUME.EXE"), "VOLUME");
  EXPECT_EQ(ExtractFileBaseName("noext"), "noext");
  // The folder keeps its trailing backslash, and a bare file name has no folder.
  EXPECT_EQ(ExtractFilePath("C:\\a\\b.exe"), "C:\\a\\");
  EXPECT_EQ(ExtractFilePath("b.exe"), "");
}

TEST(GetExeNameOfWindow, ACacheNamesEachProcessOnceAndNeverGivesAReusedIdTheOldName) {
  fake::FakePlatform fake;
  ProcessExeNameCache cache;
  const WindowHandle window = fake.AddProgramWindow("C:\\Apps\\volume.exe");
  const std::uint32_t id = fake.windows.GetWindowThreadProcessId(window);
  EXPECT_EQ(GetExeNameOfWindow(fake, window, &cache), "C:\\Apps\\volume.exe");
  // The second call for the same process is answered from the cache without another walk.
  EXPECT_EQ(GetExeNameOfWindow(fake, window, &cache), "C:\\Apps\\volume.exe");
  EXPECT_EQ(fake.system.processListWalks, 1);

  // The process ends and a new one gets its ID.
  fake.system.RemoveProcess(id);
  fake.system.AddProcess(id, "C:\\Other\\mail.exe");
  // The cache tells the new process from the old one with the same ID, so it walks again and
  // returns the new name.
  EXPECT_EQ(GetExeNameOfWindow(fake, window, &cache), "C:\\Other\\mail.exe");
  EXPECT_EQ(fake.system.processListWalks, 2);

  // Without a creation time nothing can tell two processes apart.
  fake.system.creationTimes.erase(id);
  // With no creation time the cache cannot trust an entry, so each of these two calls walks the
  // list: 2 + 2 = 4.
  GetExeNameOfWindow(fake, window, &cache);
  GetExeNameOfWindow(fake, window, &cache);
  EXPECT_EQ(fake.system.processListWalks, 4);

  // A process gone from the list is not remembered under an empty name.
  fake.system.RemoveProcess(id);
  fake.system.creationTimes[id] = 99;
  // The failed lookup returns an empty name and stores nothing, so once the process reappears with
  // creation time 99 the next call finds it.
  EXPECT_EQ(GetExeNameOfWindow(fake, window, &cache), "");
  fake.system.AddProcess(id, "C:\\Late\\late.exe");
  fake.system.creationTimes[id] = 99;
  EXPECT_EQ(GetExeNameOfWindow(fake, window, &cache), "C:\\Late\\late.exe");
}

TEST(GetExeNameOfWindow, AProcessThatCanSayItsNameIsNotLookedUpInTheList) {
  fake::FakePlatform fake;
  // The fake lets the process be asked for its name directly, which is used instead of the process
  // list.
  fake.system.processesAnswer = true;
  ProcessExeNameCache cache;
  const WindowHandle window = fake.AddProgramWindow("volume.exe");
  EXPECT_EQ(GetExeNameOfWindow(fake, window, &cache), "volume.exe");
  EXPECT_EQ(fake.system.processListWalks, 0);
}

TEST(GetExeNameOfWindow, NamesTheOwningProcessOrNothing) {
  fake::FakePlatform fake;
  const WindowHandle window = fake.AddProgramWindow("C:\\Apps\\volume.exe");
  // Called without a cache, the lookup still names the process.
  EXPECT_EQ(GetExeNameOfWindow(fake, window), "C:\\Apps\\volume.exe");

  fake.windows.DestroyWindow(window);
  EXPECT_EQ(GetExeNameOfWindow(fake, window), "");

  // Window owned by process 4242, which the fake holds no process for.
  const WindowHandle orphan = fake.windows.AddWindow(4242, "Orphan");  // process has ended
  EXPECT_EQ(GetExeNameOfWindow(fake, orphan), "");

  const WindowHandle other = fake.AddProgramWindow("other.exe");
  // With no process list available there is nothing to search.
  fake.system.processes.reset();  // no ToolHelp, or no snapshot
  EXPECT_EQ(GetExeNameOfWindow(fake, other), "");
}

TEST(IsWinNT, FollowsThePlatformIdentifier) {
  fake::FakePlatform fake;
  EXPECT_TRUE(IsWinNT(fake));
  fake.system.platformId = 1;
  EXPECT_FALSE(IsWinNT(fake));
}

TEST(GetRootOwner, WalksTheOwnerChainToItsTop) {
  fake::FakePlatform fake;
  const WindowHandle top = fake.windows.AddWindow(1, "Top");
  const WindowHandle dialog = fake.windows.AddWindow(1, "Dialog", "", top);
  const WindowHandle nested = fake.windows.AddWindow(1, "Nested", "", dialog);
  EXPECT_EQ(GetRootOwner(fake, nested), top);
  EXPECT_EQ(GetRootOwner(fake, top), top);
  // Handle 0 comes back as 0.
  EXPECT_EQ(GetRootOwner(fake, 0), 0u);
}

TEST(SetWindowAlpha, LayersAndUnlayers) {
  fake::FakePlatform fake;
  const WindowHandle window = fake.windows.AddWindow(1, "Form");

  // Alpha 255 still layers the window, with colour key 0 and only the alpha flag.
  SetWindowAlpha(fake, window, true, 255, false, 0);
  EXPECT_EQ(fake.windows.Window(window).exStyle & wnd::WS_EX_LAYERED, wnd::WS_EX_LAYERED);
  ASSERT_EQ(fake.windows.layeredCalls.size(), 1u);
  EXPECT_EQ(fake.windows.layeredCalls[0], (fake::LayeredCall{window, 0, 255, wnd::LWA_ALPHA}));

  // With the colour-key flag on, the key is passed through and the colour-key flag joins the alpha
  // flag.
  SetWindowAlpha(fake, window, true, 30, true, 0xFF00FF);
  EXPECT_EQ(fake.windows.layeredCalls.back(),
            (fake::LayeredCall{window, 0xFF00FF, 30, wnd::LWA_ALPHA | wnd::LWA_COLORKEY}));

  // Disabling removes the layered style and redraws the window instead of setting attributes, so
  // the call count stays at 2.
  SetWindowAlpha(fake, window, false, 100, false, 0);
  EXPECT_EQ(fake.windows.Window(window).exStyle & wnd::WS_EX_LAYERED, 0);
  EXPECT_EQ(fake.windows.redrawn, std::vector<WindowHandle>{window});
  EXPECT_EQ(fake.windows.layeredCalls.size(), 2u);
}

TEST(SetWindowAlpha, DoesNothingWithoutLayering) {
  fake::FakePlatform fake;
  // When the platform lacks layering, both the style and the attribute calls stay untouched.
  fake.windows.layeringAvailable = false;
  const WindowHandle window = fake.windows.AddWindow(1, "Form");
  SetWindowAlpha(fake, window, true, 128, false, 0);
  EXPECT_FALSE(IsLayeringAvailable(fake));
  EXPECT_EQ(fake.windows.Window(window).exStyle, 0);
  EXPECT_TRUE(fake.windows.layeredCalls.empty());
}

TEST(TTaskWnd, ReadsCaptionAndFallsBackToTheClassIcon) {
  fake::FakePlatform fake;
  const WindowHandle window = fake.windows.AddWindow(1, "Editor", "Untitled - Editor");
  // Only the class icon is set, so Icon falls back to it; once a big icon exists, that one is
  // returned.
  fake.windows.Window(window).classIcon = 0x555;
  TTaskWnd task(fake, window);
  EXPECT_EQ(task.Caption(), "Untitled - Editor");
  EXPECT_EQ(task.Icon().Handle, 0x555u);
  fake.windows.Window(window).bigIcon = 0x777;
  EXPECT_EQ(task.Icon().Handle, 0x777u);
  // An unknown handle gives an empty caption rather than failing.
  EXPECT_EQ(TTaskWnd(fake, 0xDEAD).Caption(), "");
}

}  // namespace
}  // namespace corvelle
