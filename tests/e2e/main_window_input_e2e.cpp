// corvelle.exe's window under the user's hands, with real input: a hot-key
// editor after its key was used, Esc wherever the focus is, the menu of
// hidden icons from its hot key on a taskbar without a notification area of
// its own, Help where nothing opens the help page, the stay-on-top pin's tip
// and state, and a click on a hidden icon's item that leaves the menu open.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr WORD kCtrlAltJ = MAKEWORD('J', HOTKEYF_CONTROL | HOTKEYF_ALT);

struct TextSearch {
  std::string part;
  HWND found = nullptr;
};

BOOL CALLBACK FindTextPart(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TextSearch*>(data);
  char buffer[1024] = {};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  if (std::string(buffer).find(search->part) == std::string::npos) return TRUE;
  search->found = window;
  return FALSE;
}

// The first child of `parent` whose text holds `part`.
HWND ChildWithText(HWND parent, const std::string& part) {
  TextSearch search{part};
  ::EnumChildWindows(parent, &FindTextPart, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

POINT Centre(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class MainWindowInputE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::DeleteSettings();
    ASSERT_NO_FATAL_FAILURE(run_.Start());
    main_ = run_.Main();
  }
  void TearDown() override {
    if (run_.Running()) run_.Exit(true);
    e2e::DeleteSettings();
  }

  bool Shown() const { return ::IsWindowVisible(main_) != FALSE; }
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(main_, nullptr), &info)) return nullptr;
    return info.hwndFocus;
  }
  // A click on `window` until it has the focus.
  bool FocusByClick(HWND window, POINT at) {
    return e2e::GiveInput({.give = [&] { return e2e::ClickAt(at); },
                           .effect = [&] { return Focus() == window; },
                           .trace = [&] { return std::to_string(win32::ToNumber(Focus())); }});
  }
  // The Options tab, clicked as the user does; the tab strip has the focus.
  HWND ClickOptionsTab() {
    const HWND tabs = e2e::FindChildOfClass(main_, WC_TABCONTROLA);
    if (tabs == nullptr) return nullptr;
    RECT rect{};
    ::GetWindowRect(tabs, &rect);
    const auto page = [&] { return ::SendMessageA(tabs, TCM_GETCURSEL, 0, 0); };
    const bool clicked =
        e2e::GiveInput({.give =
                            [&] {
                              return e2e::ClickAt({rect.left + 120, rect.top + 10});
                            },
                        .effect = [&] { return page() == 1 && Focus() == tabs; },
                        .trace = [&] { return std::to_string(page()); }});
    return clicked ? tabs : nullptr;
  }

  e2e::TraySpy spy;  // first: its taskbar has no notification area of its own
  e2e::CorvelleRun run_;
  HWND main_ = nullptr;
};

TEST_F(MainWindowInputE2E, AHotKeyEditorShowsTheCombinationInForceAfterItsKeyIsUsed) {
  run_.ShowByOwnIcon(spy);
  ASSERT_NE(ClickOptionsTab(), nullptr);
  const HWND label = e2e::FindChild(main_, "Show main window");
  ASSERT_NE(label, nullptr);
  RECT labelRect{};
  ::GetWindowRect(label, &labelRect);
  const HWND editor = e2e::FindChildOfClass(main_, HOTKEY_CLASSA, labelRect.top);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(FocusByClick(editor, Centre(editor)));
  const auto shown = [&] { return static_cast<WORD>(::SendMessageA(editor, HKM_GETHOTKEY, 0, 0)); };
  ASSERT_TRUE(e2e::PressKeys({VK_CONTROL, VK_MENU, 'J'}));
  ASSERT_TRUE(e2e::WaitUntil([&] { return shown() == kCtrlAltJ; })) << shown();

  // Typed again, into the editor that still has the focus, it is the hot key
  // in force: the window hides and the editor keeps showing it.
  const auto state = [&] { return std::to_string(Shown()); };
  ASSERT_TRUE(e2e::GiveInput({.give =
                                  [] {
                                    return e2e::PressKeys({VK_CONTROL, VK_MENU, 'J'});
                                  },
                              .effect = [&] { return !Shown(); },
                              .trace = state}));
  EXPECT_TRUE(e2e::WaitUntil([&] { return shown() == kCtrlAltJ; })) << shown();
  run_.ShowByOwnIcon(spy);
  EXPECT_EQ(shown(), kCtrlAltJ);
}

TEST_F(MainWindowInputE2E, EscHidesTheWindowFromTheTabStripButFirstClosesADroppedList) {
  run_.ShowByOwnIcon(spy);
  ASSERT_NE(ClickOptionsTab(), nullptr);

  // The language list, dropped down: Esc is the list's.
  const HWND languages = e2e::FindChildOfClass(main_, WC_COMBOBOXA);
  ASSERT_NE(languages, nullptr);
  const auto dropped = [&] { return ::SendMessageA(languages, CB_GETDROPPEDSTATE, 0, 0) != 0; };
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(Centre(languages)); },
                              .effect = dropped,
                              .trace = [&] { return std::to_string(dropped()); }}));
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  EXPECT_TRUE(e2e::WaitUntil([&] { return !dropped(); }));
  EXPECT_TRUE(e2e::HoldsFor([&] { return Shown(); }, 1000ms)) << "Esc of the list hid the window";

  // The tab strip again, and Esc there hides the window.
  const HWND tabs = ClickOptionsTab();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  EXPECT_TRUE(e2e::WaitUntil([&] { return !Shown(); })) << "Esc on the tab strip";
  EXPECT_TRUE(run_.Running());
}

TEST_F(MainWindowInputE2E, TheMenuHotKeyOpensTheMenuInTheCornerOfTheWorkArea) {
  e2e::TestWindow other("Corvelle menu key window");
  ASSERT_TRUE(
      e2e::GiveInput({.give = [&] { return other.Type("ctrl+alt+i"); },
                      .effect = [] { return e2e::OpenMenuWindow() != nullptr; },
                      .trace = [] { return std::to_string(e2e::OpenMenuWindow() != nullptr); }}));
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  RECT menu{};
  ::GetWindowRect(e2e::OpenMenuWindow(), &menu);
  // The spy's taskbar has no room of its own: the bottom right corner.
  EXPECT_LE(std::abs(menu.right - work.right), 4) << menu.right << " " << work.right;
  EXPECT_LE(std::abs(menu.bottom - work.bottom), 4) << menu.bottom << " " << work.bottom;
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  EXPECT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }));
}

TEST_F(MainWindowInputE2E, HelpThatNothingOpensSaysWhereThePageIs) {
  run_.ShowByOwnIcon(spy);
  const HWND help = e2e::FindChild(main_, "&Help");
  ASSERT_NE(help, nullptr);
  HWND box = nullptr;
  const auto boxShown = [&] {
    box = ::FindWindowA("#32770", "Corvelle");
    return box != nullptr && ChildWithText(box, "corvelle_help.html") != nullptr;
  };
  // No program of this prefix opens HTML pages.
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(Centre(help)); },
                              .effect = boxShown,
                              .trace = [&] { return std::to_string(boxShown()); }}));
  const HWND text = ChildWithText(box, "corvelle_help.html");
  char buffer[1024] = {};
  ::GetWindowTextA(text, buffer, sizeof buffer);
  EXPECT_NE(std::string(buffer).find(":\\"), std::string::npos) << "a full path: " << buffer;
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(e2e::WaitUntil([] { return ::FindWindowA("#32770", "Corvelle") == nullptr; }));
}

struct TipSearch {
  DWORD pid;
  bool shown = false;
};

BOOL CALLBACK FindShownTip(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TipSearch*>(data);
  char className[64] = {};
  ::GetClassNameA(window, className, sizeof className);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  search->shown = owner == search->pid && std::string(className) == TOOLTIPS_CLASSA &&
                  ::IsWindowVisible(window);
  return !search->shown;
}

// Whether a tooltip window of process `pid` is shown.
bool TipShown(DWORD pid) {
  TipSearch search{pid};
  ::EnumWindows(&FindShownTip, reinterpret_cast<LPARAM>(&search));
  return search.shown;
}

TEST_F(MainWindowInputE2E, ThePinButtonHasATipTakesItsClickAndShowsItsState) {
  run_.ShowByOwnIcon(spy);
  HWND pin = nullptr;
  for (HWND child = ::GetWindow(main_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    char className[32] = {};
    ::GetClassNameA(child, className, sizeof className);
    if (std::string(className) == "Button" &&
        (::GetWindowLongA(child, GWL_STYLE) & BS_BITMAP) != 0) {
      pin = child;
    }
  }
  ASSERT_NE(pin, nullptr);
  // Its tip, with the pointer come from elsewhere and at rest on it.
  DWORD pid = 0;
  ::GetWindowThreadProcessId(main_, &pid);
  const auto pointAt = [](POINT at) {
    return e2e::Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
  };
  const POINT away{Centre(pin).x - 200, Centre(pin).y + 200};
  EXPECT_TRUE(e2e::GiveInput({.give = [&] { return pointAt(away) && pointAt(Centre(pin)); },
                              .effect = [&] { return TipShown(pid); },
                              .trace = [&] { return std::to_string(TipShown(pid)); }}))
      << "no tip over the pin";

  // Pressed, it stays down and shows the other picture.
  const auto image = [&] { return ::SendMessageA(pin, BM_GETIMAGE, IMAGE_BITMAP, 0); };
  const LRESULT before = image();
  const auto onTop = [&] { return (::GetWindowLongA(main_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ASSERT_FALSE(onTop());
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(Centre(pin)); },
                              .effect = onTop,
                              .trace = [&] { return std::to_string(onTop()); }}))
      << "the click did not reach the pin";
  EXPECT_EQ(::SendMessageA(pin, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_NE(image(), before) << "the same picture pressed and not";
}

TEST_F(MainWindowInputE2E, AClickOnAHiddenIconsItemLeavesTheMenuOpen) {
  e2e::TrayClient client({"add id=5 tip=\"Menu one\""});
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  const WindowHandle owner = client.Window("main");
  run_.ShowByOwnIcon(spy);
  // Hidden with a click on its box in the grid.
  ASSERT_TRUE(run_.ClickFirstRowBoxUntil(spy, owner, 5, nim::NIM_DELETE))
      << e2e::Describe(spy.Events());

  const HWND open = e2e::OpenIconsMenu(spy);
  ASSERT_NE(open, nullptr) << "no menu";
  // The hidden icon's item is the first: a click in its middle.
  RECT menu{};
  ::GetWindowRect(open, &menu);
  const std::string release = "callback win=main msg=0x8001 wparam=5 lparam=514";
  ASSERT_TRUE(e2e::GiveInput({.give =
                                  [&] {
                                    return e2e::ClickAt({menu.left + 40, menu.top + 12});
                                  },
                              .effect =
                                  [&] {
                                    const auto lines = client.Lines();
                                    return std::find(lines.begin(), lines.end(), release) !=
                                           lines.end();
                                  },
                              .trace = [&] { return std::to_string(client.Lines().size()); }}))
      << client.Log().Dump();
  EXPECT_TRUE(e2e::HoldsFor([] { return e2e::OpenMenuWindow() != nullptr; }, 1500ms))
      << "the menu closed after the click";
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  EXPECT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }));
}

}  // namespace
}  // namespace corvelle
