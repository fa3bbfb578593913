// corvelle.exe as a user meets it, with the real hook library: its own icon
// five seconds after start and a double click on it, the window shown and
// hidden by hot key, close, minimise and Esc, a hot key that another program
// holds, a window sent to the tray and back, settings kept over a restart, a
// language file, icons of programs that ran before it, and the exit that puts
// everything back.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/hook_link.h"
#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_base.h"
#include "tests/e2e/harness/harness.h"
#include "tray/tray_icon.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

std::size_t CountLines(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(prefix, 0) == 0; }));
}

struct ChildrenSearch {
  const std::string& text;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildrenSearch*>(data);
  char buffer[256] = {};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  if (search->text == buffer && ::IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

// The visible child windows at any depth whose text is `text`.
std::vector<HWND> VisibleChildren(HWND parent, const std::string& text) {
  ChildrenSearch search{text, {}};
  ::EnumChildWindows(parent, &CollectVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class AppE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  void Start() {
    ASSERT_NO_FATAL_FAILURE(run_.Start());
    main_ = run_.Main();
  }
  void ShowByOwnIcon(const e2e::TraySpy& spy) { run_.ShowByOwnIcon(spy); }
  void Exit(bool yes) { run_.Exit(yes); }

  e2e::CorvelleRun run_;
  HWND main_ = nullptr;
};

TEST_F(AppE2E, ShowsItsOwnIconAfterFiveSecondsAndAnswersNoByRunningOn) {
  e2e::TraySpy spy;
  const auto start = std::chrono::steady_clock::now();
  Start();
  EXPECT_FALSE(spy.WaitFor(e2e::HasOwnIconAdd, 4000ms))
      << "too early: " << e2e::Describe(spy.Events());
  ASSERT_TRUE(spy.WaitFor(e2e::HasOwnIconAdd, 10s)) << e2e::Describe(spy.Events());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 4500ms);
  const e2e::TrayEvent add = e2e::OwnIconAdd(spy);
  EXPECT_EQ(add.tip, "Corvelle");
  EXPECT_EQ(add.callbackMessage, TrayCallbackMessage);

  // A double click on the icon shows the window in front; Esc, typed as the
  // user types it, hides it again and the program runs on.
  ShowByOwnIcon(spy);
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(main_) == FALSE; }))
      << "Esc did not hide the window";
  EXPECT_TRUE(run_.Running());

  Exit(false);
  EXPECT_TRUE(run_.Running());
  EXPECT_FALSE(::IsWindowVisible(main_));

  spy.Clear();
  Exit(true);
  const auto events = spy.EventsOf(add.window, e2e::kOwnIconId);
  ASSERT_EQ(events.size(), 1u) << e2e::Describe(spy.Events());
  EXPECT_EQ(events[0].message, nim::NIM_DELETE);
}

TEST_F(AppE2E, HotKeyShowsAndHidesAndClosingOnlyHides) {
  Start();
  e2e::TestWindow other("Corvelle test window");
  const auto shown = [&] { return ::IsWindowVisible(main_) != FALSE; };
  // The hot key toggles: pressed again only while the window's state shows
  // that the press before did not arrive.
  const auto state = [&] { return std::to_string(shown()); };
  const auto showByHotKey = [&] {
    return e2e::GiveInput(
        {.give = [&] { return other.Type("ctrl+alt+h"); }, .effect = shown, .trace = state});
  };
  ASSERT_TRUE(showByHotKey());
  ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetForegroundWindow() == main_; }));
  ASSERT_TRUE(e2e::GiveInput({.give =
                                  [] {
                                    return e2e::Xdotool({"key", "ctrl+alt+h"});
                                  },
                              .effect = [&] { return !shown(); },
                              .trace = state}))
      << "pressed again while in front: hidden";

  // Close and minimise hide the window; the program runs on. (Esc is typed
  // in the first test, away from the hot key's Ctrl and Alt.)
  for (const char* how : {"close", "minimise"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(showByHotKey());
    const std::string way = how;
    if (way == "close") ::PostMessageA(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (way == "minimise") ::PostMessageA(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(main_) == FALSE; }));
    EXPECT_TRUE(run_.Running());
  }
}

// Another program holds Ctrl+Alt+H before Corvelle starts: the Options page
// says so beside the editor, and a combination typed into the editor that is
// free clears the mark and works.
TEST_F(AppE2E, AHotKeyHeldByAnotherProgramIsMarkedUntilAFreeOneIsTyped) {
  constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
  e2e::TrayClient holder({"hotkey mods=" + std::to_string(kCtrlAlt) + " key=0x48"});
  ASSERT_TRUE(holder.WaitForLine("hotkey result=1")) << holder.Log().Dump();
  e2e::TraySpy spy;
  Start();
  ShowByOwnIcon(spy);

  // The Options tab, clicked as the user does, to the right of the first.
  const HWND pages = e2e::FindChildOfClass(main_, WC_TABCONTROLA);
  ASSERT_NE(pages, nullptr);
  RECT tabs{};
  ::GetWindowRect(pages, &tabs);
  const auto page = [&] { return ::SendMessageA(pages, TCM_GETCURSEL, 0, 0); };
  ASSERT_TRUE(e2e::GiveInput({.give =
                                  [&] {
                                    return e2e::ClickAt({tabs.left + 120, tabs.top + 10});
                                  },
                              .effect = [&] { return page() == 1; },
                              .trace = [&] { return std::to_string(page()); }}));
  ASSERT_TRUE(e2e::WaitUntil([&] {
    return VisibleChildren(main_, "in use by another program").size() == 1;
  })) << "one mark (the menu's Ctrl+Alt+I is free); page "
      << ::SendMessageA(pages, TCM_GETCURSEL, 0, 0) << ", marks shown "
      << VisibleChildren(main_, "in use by another program").size();
  const HWND mark = VisibleChildren(main_, "in use by another program")[0];
  const HWND label = e2e::FindChild(main_, "Show main window");
  ASSERT_NE(label, nullptr);
  RECT markRect{};
  RECT labelRect{};
  ::GetWindowRect(mark, &markRect);
  ::GetWindowRect(label, &labelRect);
  EXPECT_LT(std::abs(markRect.top - labelRect.top), 8) << "beside \"Show main window\"";

  // Into the editor on that row, as the user types: Ctrl+Alt+J.
  const HWND editor = e2e::FindChildOfClass(main_, HOTKEY_CLASSA, labelRect.top);
  ASSERT_NE(editor, nullptr);
  RECT editorRect{};
  ::GetWindowRect(editor, &editorRect);
  const auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(editor, nullptr), &info)) return HWND{};
    return info.hwndFocus;
  };
  ASSERT_TRUE(e2e::GiveInput({.give =
                                  [&] {
                                    return e2e::ClickAt({editorRect.left + 10, editorRect.top + 8});
                                  },
                              .effect = [&] { return focus() == editor; },
                              .trace = [&] { return std::to_string(win32::ToNumber(focus())); }}));
  ASSERT_TRUE(e2e::PressKeys({VK_CONTROL, VK_MENU, 'J'}));
  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(mark) == FALSE; })) << "the mark stays";

  // The new hot key works: the window is in front, so it hides it.
  ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetForegroundWindow() == main_; }));
  const auto hidden = [&] { return ::IsWindowVisible(main_) == FALSE; };
  EXPECT_TRUE(e2e::GiveInput({.give =
                                  [] {
                                    return e2e::Xdotool({"key", "ctrl+alt+j"});
                                  },
                              .effect = hidden,
                              .trace = [&] { return std::to_string(hidden()); }}));
  Exit(true);
}

// A client's icon hidden with a click on its box in the grid leaves the
// notification area and is an item of the menu of hidden icons, where Enter
// reaches the client as a double click on its icon.
TEST_F(AppE2E, AnIconHiddenFromTheGridLeavesTheAreaAndIsReachedFromTheMenu) {
  e2e::TraySpy spy;
  Start();
  e2e::TrayClient client({"add id=5 tip=\"Grid one\""});
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  const WindowHandle owner = client.Window("main");
  ShowByOwnIcon(spy);

  ASSERT_TRUE(run_.ClickFirstRowBoxUntil(spy, owner, 5, nim::NIM_DELETE))
      << "still in the notification area: " << e2e::Describe(spy.Events());

  // The menu from a right click on the own icon: the hidden icon first.
  ASSERT_NE(e2e::OpenIconsMenu(spy), nullptr) << "no menu";
  ASSERT_TRUE(e2e::PressKeys({VK_DOWN}));
  ASSERT_TRUE(e2e::PressKeys({VK_RETURN}));
  EXPECT_TRUE(client.WaitForLine("callback win=main msg=0x8001 wparam=5 lparam=515"))
      << client.Log().Dump();
  EXPECT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }))
      << "Enter closes the menu";
  Exit(true);
}

TEST_F(AppE2E, MinimiseHotKeySendsTheWindowInFrontToTheTrayAndAPressBringsItBack) {
  e2e::TraySpy spy;
  Start();
  e2e::TestWindow window("Corvelle trayed window");
  const auto trayed = [&] { return ::IsWindowVisible(window.hwnd()) == FALSE; };
  const auto sendToTray = [&] {
    return e2e::GiveInput({.give = [&] { return window.Type("ctrl+alt+m"); },
                           .effect = trayed,
                           .trace = [&] { return std::to_string(trayed()); }});
  };
  ASSERT_TRUE(sendToTray());
  e2e::TrayEvent add;
  ASSERT_TRUE(spy.WaitFor([&](const auto& events) {
    for (const auto& event : events) {
      if (event.message == nim::NIM_ADD && event.tip == "Corvelle trayed window") add = event;
    }
    return add.window != 0;
  })) << e2e::Describe(spy.Events());

  ::PostMessageA(win32::ToHwnd(add.window), TrayCallbackMessage, add.id, WM_RBUTTONDOWN);
  ASSERT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(window.hwnd()) != FALSE; }));
  EXPECT_TRUE(e2e::WaitUntil([&] {
    return e2e::LastCallIs(spy, add.window, add.id, nim::NIM_DELETE);
  })) << e2e::Describe(spy.Events());
  EXPECT_TRUE(run_.Running()) << "the icon was freed from its own mouse handler";

  // Sent again; the end of the program brings it back (posted to the
  // window's thread: this one, which pumps while it waits).
  ASSERT_TRUE(sendToTray());
  Exit(true);
  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(window.hwnd()) != FALSE; }));
}

// A program that has stopped answering is in front when the minimise hot
// key comes: Corvelle sends it to the tray and, on a press of its icon,
// brings it back, without waiting for it: all while that program sleeps.
TEST_F(AppE2E, AHungWindowInFrontIsTrayedWithoutHoldingCorvelleUp) {
  e2e::TraySpy spy;
  Start();
  e2e::TrayClient client({"window frozen title=\"Frozen program\""});
  const HWND frozen = win32::ToHwnd(client.Window("frozen"));
  const auto answers = [](HWND window) {
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &answer) != 0;
  };
  // In front while it still answers (the system makes a window active in
  // its own thread); then it sleeps inside a command's message and pumps no
  // more, and the command's own send gives up after its bound.
  ::SetForegroundWindow(frozen);
  ASSERT_TRUE(e2e::WaitUntil([&] { return ::GetForegroundWindow() == frozen; }));
  const std::jthread sleeper([&] { client.Run("sleep 60000"); });
  ASSERT_TRUE(e2e::WaitUntil([&] { return !answers(frozen); })) << "the client still answers";

  const auto addCount = [&] {
    std::size_t count = 0;
    for (const auto& event : spy.Events()) {
      count += event.message == nim::NIM_ADD && event.tip == "Frozen program";
    }
    return count;
  };
  EXPECT_TRUE(
      e2e::GiveInput({.give = [&] { return e2e::TypeKeys(frozen, "Frozen program", "ctrl+alt+m"); },
                      .effect = [&] { return addCount() > 0; },
                      .trace = [&] { return std::to_string(addCount()); }}))
      << e2e::Describe(spy.Events());

  // The press is handled, and the icon deleted, by Corvelle's window thread,
  // which a wait on the sleeping program would hold.
  const std::vector<e2e::TrayEvent> events = spy.Events();
  const auto add = std::find_if(events.begin(), events.end(), [](const auto& event) {
    return event.message == nim::NIM_ADD && event.tip == "Frozen program";
  });
  ASSERT_NE(add, events.end());
  ::PostMessageA(win32::ToHwnd(add->window), TrayCallbackMessage, add->id, WM_LBUTTONDOWN);
  EXPECT_TRUE(spy.WaitFor([&](const auto&) {
    const auto calls = spy.EventsOf(add->window, add->id);
    return !calls.empty() && calls.back().message == nim::NIM_DELETE;
  })) << e2e::Describe(spy.Events());
  EXPECT_FALSE(answers(frozen)) << "the client woke up first: Corvelle may have waited for it";
  Exit(true);
}

TEST_F(AppE2E, AHiddenIconComesBackAtTheEndAndTheSettingsAreKept) {
  // The tray client's executable is remembered as hidden.
  ASSERT_TRUE(e2e::RememberHidden("TRAYCLIENT.EXE"));
  ASSERT_TRUE(e2e::SetUserValue(e2e::kSettingsKey, "InactiveInterval", "4000"));

  e2e::TraySpy spy;
  Start();
  e2e::TrayClient client({"add id=5 tip=\"Hidden one\""});
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  EXPECT_TRUE(spy.EventsOf(client.Window("main"), 5).empty())
      << "kept from the notification area: " << e2e::Describe(spy.Events());

  Exit(true);
  const auto events = spy.EventsOf(client.Window("main"), 5);
  ASSERT_FALSE(events.empty()) << e2e::Describe(spy.Events());
  EXPECT_EQ(events.back().message, nim::NIM_ADD);
  EXPECT_EQ(events.back().tip, "Hidden one");

  EXPECT_EQ(e2e::SettingValue("InactiveInterval"), "4000");
  EXPECT_EQ(e2e::SettingValue("Width"), "330");
  EXPECT_EQ(e2e::SettingValue("ShowHotKey"), "49224");
  EXPECT_EQ(e2e::SettingValue("IfNoTitleThenExeName"), "<none>");
}

TEST_F(AppE2E, IconsOfProgramsRunningBeforeTheStartAreCapturedAndAHiddenOneLeavesTheArea) {
  // The tray client's executable is remembered as hidden; a copy of it under
  // another name is a program never seen.
  ASSERT_TRUE(e2e::RememberHidden("TRAYCLIENT.EXE"));
  const std::string folder = e2e::TempFilePath("earlyicons", "");
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string copy = folder + "\\earlyshown.exe";
  ASSERT_TRUE(::CopyFileA(e2e::ToolPath("trayclient.exe").c_str(), copy.c_str(), FALSE));

  e2e::TraySpy spy;
  {
    e2e::TrayClient hidden({"add id=8 tip=\"Early hidden\""});
    e2e::TrayClient shown({"add id=7 tip=\"Early shown\""}, copy);
    const WindowHandle hiddenOwner = hidden.Window("main");
    const WindowHandle shownOwner = shown.Window("main");
    ASSERT_TRUE(spy.WaitForCount(hiddenOwner, 8, 1)) << e2e::Describe(spy.Events());
    ASSERT_TRUE(spy.WaitForCount(shownOwner, 7, 1)) << e2e::Describe(spy.Events());

    Start();
    // Both answer "TaskbarCreated" with their adds again, which the hook reports.
    ASSERT_TRUE(e2e::WaitUntil([&] {
      return CountLines(hidden.Lines(), "notify add") >= 2 &&
             CountLines(shown.Lines(), "notify add") >= 2;
    })) << hidden.Log().Dump()
        << shown.Log().Dump();
    EXPECT_TRUE(e2e::ListHoldsIcon(shownOwner, 7)) << "the list holds the shown icon";
    EXPECT_TRUE(e2e::ListHoldsIcon(hiddenOwner, 8)) << "the list holds the hidden icon";

    // The hidden one leaves the notification area in its owner's name; the
    // shown one stays.
    EXPECT_TRUE(spy.WaitFor([&](const auto&) {
      const auto events = spy.EventsOf(hiddenOwner, 8);
      return events.size() >= 2 && events.back().message == nim::NIM_DELETE;
    })) << e2e::Describe(spy.Events());
    for (const e2e::TrayEvent& event : spy.EventsOf(shownOwner, 7)) {
      EXPECT_EQ(event.message, nim::NIM_ADD) << e2e::Describe(spy.Events());
    }

    // At the end the hidden icon comes back.
    Exit(true);
    const auto events = spy.EventsOf(hiddenOwner, 8);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().message, nim::NIM_ADD) << e2e::Describe(spy.Events());
    EXPECT_EQ(events.back().tip, "Early hidden");
  }
  ::DeleteFileA(copy.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST_F(AppE2E, ALanguageFileNamedInTheSettingsTranslatesTheWindow) {
  const std::string folder = e2e::ToolPath("");
  const std::string path = folder + "e2e_test_language.lng";
  {
    std::ofstream file(path, std::ios::binary);
    file << "[Header]\r\nLanguage=Testish\r\n[TfrmMain]\r\n"
            "chbxHideTrayIcon.Caption=Hide the icon (test)\r\n";
  }
  ASSERT_TRUE(e2e::SetUserValue(e2e::kSettingsKey, "LangFileName", "e2e_test_language.lng"));
  Start();
  EXPECT_TRUE(
      e2e::WaitUntil([&] { return e2e::FindChild(main_, "Hide the icon (test)") != nullptr; }));
  Exit(true);
  ::DeleteFileA(path.c_str());
  EXPECT_EQ(e2e::SettingValue("LangFileName"), "e2e_test_language.lng");
}

}  // namespace
}  // namespace corvelle
