// The real program as an assistive tool meets it: the icon grid and the menu
// of hidden icons are read and used through the objects their windows hand
// out, from another process, as a screen reader does.

#include "platform/win32/win32_api.h"

#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/handle_cast.h"
#include "platform/win32/strings.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

// One COM apartment for the test's thread.
class ComApartment {
 public:
  ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }

 private:
  HRESULT result_;
};

class AccessibleRef {
 public:
  AccessibleRef() = default;
  ~AccessibleRef() { Reset(); }
  AccessibleRef(const AccessibleRef&) = delete;
  AccessibleRef& operator=(const AccessibleRef&) = delete;
  IAccessible* get() const { return object_; }
  IAccessible* operator->() const { return object_; }
  IAccessible** put() {
    Reset();
    return &object_;
  }
  void Reset() {
    if (object_ != nullptr) object_->Release();
    object_ = nullptr;
  }

 private:
  IAccessible* object_ = nullptr;
};

// The object `window` hands out for its client area, in `object`.
HRESULT ObjectOf(HWND window, AccessibleRef& object) {
  return ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                      reinterpret_cast<void**>(object.put()));
}

VARIANT Child(long id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// What a screen reader reads of one child.
struct ChildInfo {
  std::string name;
  long role = 0;
  long state = 0;
  std::string action;
};

std::string TakeBstr(BSTR text) {
  if (text == nullptr) return {};
  std::string narrow = win32::Narrow(std::wstring_view(text, ::SysStringLen(text)));
  ::SysFreeString(text);
  return narrow;
}

ChildInfo Read(IAccessible* object, long id) {
  ChildInfo info;
  BSTR text = nullptr;
  if (object->get_accName(Child(id), &text) == S_OK) info.name = TakeBstr(text);
  VARIANT value;
  ::VariantInit(&value);
  if (object->get_accRole(Child(id), &value) == S_OK && value.vt == VT_I4) info.role = value.lVal;
  ::VariantInit(&value);
  if (object->get_accState(Child(id), &value) == S_OK && value.vt == VT_I4) info.state = value.lVal;
  text = nullptr;
  if (object->get_accDefaultAction(Child(id), &text) == S_OK) info.action = TakeBstr(text);
  return info;
}

long ChildCount(IAccessible* object) {
  long count = -1;
  if (object->get_accChildCount(&count) != S_OK) return -1;
  return count;
}

// The child whose name is `name`; 0 when none.
long FindChild(IAccessible* object, const std::string& name) {
  const long count = ChildCount(object);
  for (long id = 1; id <= count; ++id) {
    if (Read(object, id).name == name) return id;
  }
  return 0;
}

std::string Names(IAccessible* object) {
  std::string names;
  const long count = ChildCount(object);
  for (long id = 1; id <= count; ++id) names += "[" + Read(object, id).name + "]";
  return names;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// The focus events of one process, as an assistive tool hears them: out of
// context, while the test's thread pumps its messages.
class FocusEvents {
 public:
  struct Event {
    HWND window;
    LONG object;
    LONG child;
  };

  explicit FocusEvents(DWORD processId) {
    heard_ = &events_;
    hook_ = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &Hear, processId, 0,
                              WINEVENT_OUTOFCONTEXT);
  }
  ~FocusEvents() {
    if (hook_ != nullptr) ::UnhookWinEvent(hook_);
    heard_ = nullptr;
  }
  FocusEvents(const FocusEvents&) = delete;
  FocusEvents& operator=(const FocusEvents&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  bool Heard(HWND window, LONG object, LONG child) const {
    for (const Event& event : events_) {
      if (event.window == window && event.object == object && event.child == child) return true;
    }
    return false;
  }

 private:
  static void CALLBACK Hear(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                            DWORD) {
    if (heard_ != nullptr) heard_->push_back({window, object, child});
  }

  static inline std::vector<Event>* heard_ = nullptr;
  std::vector<Event> events_;
  HWINEVENTHOOK hook_ = nullptr;
};

// System colours changed for the scope, as a High Contrast theme changes
// them, and put back at its end. Programs started meanwhile paint in them.
class SystemColours {
 public:
  SystemColours(std::initializer_list<std::pair<int, COLORREF>> colours) {
    for (const auto& [element, colour] : colours) {
      elements_.push_back(element);
      before_.push_back(::GetSysColor(element));
      during_.push_back(colour);
    }
    set_ = ::SetSysColors(static_cast<int>(elements_.size()), elements_.data(), during_.data());
  }
  ~SystemColours() {
    if (set_) ::SetSysColors(static_cast<int>(elements_.size()), elements_.data(), before_.data());
  }
  SystemColours(const SystemColours&) = delete;
  SystemColours& operator=(const SystemColours&) = delete;
  bool Set() const { return set_ != FALSE; }

 private:
  std::vector<int> elements_;
  std::vector<COLORREF> before_;
  std::vector<COLORREF> during_;
  BOOL set_ = FALSE;
};

class AccessibilityE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  // Starts Corvelle with a tray client that adds `adds`, and shows its
  // window from its own icon.
  void StartShowing(const std::vector<std::string>& adds) {
    ASSERT_NO_FATAL_FAILURE(run_.Start());
    client_.emplace(adds);
    ASSERT_TRUE(client_->WaitForLine("notify add")) << client_->Log().Dump();
    owner_ = client_->Window("main");
    run_.ShowByOwnIcon(spy_);
    grid_ = e2e::FindChildOfClass(run_.Main(), "CorvelleGrid");
    ASSERT_NE(grid_, nullptr);
  }

  ComApartment com_;
  e2e::TraySpy spy_;
  e2e::CorvelleRun run_;
  std::optional<e2e::TrayClient> client_;
  WindowHandle owner_ = 0;
  HWND grid_ = nullptr;
};

TEST_F(AccessibilityE2E, GridRowsAreReadAndToggledThroughTheGridsObject) {
  ASSERT_NO_FATAL_FAILURE(
      StartShowing({"add id=5 tip=\"Reader one\"", "add id=6 tip=\"Reader two\""}));

  AccessibleRef object;
  ASSERT_EQ(ObjectOf(grid_, object), S_OK);
  ASSERT_NE(object.get(), nullptr);
  long row = 0;
  ASSERT_TRUE(e2e::WaitUntil([&] { return (row = FindChild(object.get(), "Reader two")) > 0; }))
      << Names(object.get());
  EXPECT_GT(FindChild(object.get(), "Reader one"), 0) << Names(object.get());
  EXPECT_EQ(Read(object.get(), CHILDID_SELF).role, ROLE_SYSTEM_LIST);

  ChildInfo info = Read(object.get(), row);
  EXPECT_EQ(info.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(info.state & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED), 0) << info.state;
  EXPECT_NE(info.state & STATE_SYSTEM_FOCUSABLE, 0) << info.state;
  EXPECT_EQ(info.action, "Toggle");
  long left = 0, top = 0, width = 0, height = 0;
  EXPECT_EQ(object->accLocation(&left, &top, &width, &height, Child(row)), S_OK);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);

  // The default action hides the icon as a click on its box does: its owner's
  // icon leaves the notification area, and the row reads as checked.
  ASSERT_EQ(object->accDoDefaultAction(Child(row)), S_OK);
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::LastCallIs(spy_, owner_, 6, nim::NIM_DELETE); }))
      << e2e::Describe(spy_.Events());
  info = Read(object.get(), row);
  EXPECT_NE(info.state & STATE_SYSTEM_CHECKED, 0) << info.state;

  // And shows it again.
  ASSERT_EQ(object->accDoDefaultAction(Child(row)), S_OK);
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::LastCallIs(spy_, owner_, 6, nim::NIM_ADD); }))
      << e2e::Describe(spy_.Events());
  EXPECT_EQ(Read(object.get(), row).state & STATE_SYSTEM_CHECKED, 0);
  // A child past the last one is none.
  EXPECT_EQ(object->accDoDefaultAction(Child(ChildCount(object.get()) + 1)), E_INVALIDARG);

  object.Reset();
  run_.Exit(true);
}

TEST_F(AccessibilityE2E, TheMenuOfHiddenIconsIsReadAndAnItemClickedThroughItsObject) {
  ASSERT_NO_FATAL_FAILURE(StartShowing({"add id=7 tip=\"Reader menu\""}));

  // Hidden through the grid's object, the icon moves to the menu.
  {
    AccessibleRef object;
    ASSERT_EQ(ObjectOf(grid_, object), S_OK);
    long row = 0;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (row = FindChild(object.get(), "Reader menu")) > 0; }))
        << Names(object.get());
    ASSERT_EQ(object->accDoDefaultAction(Child(row)), S_OK);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::LastCallIs(spy_, owner_, 7, nim::NIM_DELETE); }))
        << e2e::Describe(spy_.Events());
  }

  const HWND menu = e2e::OpenIconsMenu(spy_);
  ASSERT_NE(menu, nullptr) << "no menu";

  // The menu's window answers once the menu waits for input.
  AccessibleRef object;
  long item = 0;
  ASSERT_TRUE(e2e::WaitUntil([&] {
    if (ObjectOf(menu, object) != S_OK || object.get() == nullptr) {
      return false;
    }
    return (item = FindChild(object.get(), "Reader menu")) > 0;
  })) << (object.get() != nullptr ? Names(object.get()) : "no object");
  EXPECT_EQ(item, 1) << Names(object.get());
  EXPECT_EQ(Read(object.get(), CHILDID_SELF).role, ROLE_SYSTEM_MENUPOPUP);
  const ChildInfo info = Read(object.get(), item);
  EXPECT_EQ(info.role, ROLE_SYSTEM_MENUITEM);
  EXPECT_EQ(info.action, "Click");
  EXPECT_GT(FindChild(object.get(), "Exit"), item) << Names(object.get());

  // The item the keyboard moves to is told as the focus, and read from there.
  FocusEvents focus(run_.Process().Pid());
  ASSERT_TRUE(focus.Hooked());
  ASSERT_TRUE(e2e::PressKeys({VK_DOWN}));
  EXPECT_TRUE(e2e::WaitUntil([&] { return focus.Heard(menu, OBJID_CLIENT, item); }));
  {
    AccessibleRef focused;
    VARIANT child;
    ::VariantInit(&child);
    ASSERT_EQ(::AccessibleObjectFromEvent(menu, static_cast<DWORD>(OBJID_CLIENT),
                                          static_cast<DWORD>(item), focused.put(), &child),
              S_OK);
    EXPECT_EQ(Read(focused.get(), child.lVal).name, "Reader menu");
  }

  // Its default action is a click on the icon: the owner hears the press and
  // the release, and the menu stays open.
  ASSERT_EQ(object->accDoDefaultAction(Child(item)), S_OK);
  EXPECT_TRUE(client_->WaitForLine("callback win=main msg=0x8001 wparam=7 lparam=513"))
      << client_->Log().Dump();
  EXPECT_TRUE(client_->WaitForLine("callback win=main msg=0x8001 wparam=7 lparam=514"))
      << client_->Log().Dump();
  EXPECT_EQ(e2e::OpenMenuWindow(), menu);
  object.Reset();

  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  EXPECT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }))
      << "Esc closes the menu";
  run_.Exit(true);
}

// A High Contrast theme is the system's colours: the grid paints its rows
// and the current one in them, never in colours of its own. (Wine cannot
// switch High Contrast on; its colours it can change.)
TEST_F(AccessibilityE2E, TheGridIsPaintedInTheSystemsColours) {
  constexpr COLORREF kWindow = RGB(0x20, 0x40, 0x60);
  constexpr COLORREF kHighlight = RGB(0x90, 0x30, 0x70);
  const SystemColours colours({{COLOR_WINDOW, kWindow}, {COLOR_HIGHLIGHT, kHighlight}});
  ASSERT_TRUE(colours.Set());
  ASSERT_NO_FATAL_FAILURE(StartShowing({"add id=9 tip=\"Reader colours\""}));
  RECT rect{};
  ::GetClientRect(grid_, &rect);
  // Most of the grid is the empty space below its one row.
  const auto area = static_cast<std::size_t>(rect.right * rect.bottom);
  EXPECT_TRUE(e2e::WaitUntil([&] {
    return e2e::WindowPixelsOf(grid_, e2e::RgbOf(kWindow)) > area / 2;
  })) << e2e::WindowPixelsOf(grid_, e2e::RgbOf(kWindow))
      << " of " << area;
  EXPECT_TRUE(e2e::WaitUntil([&] {
    return e2e::WindowPixelsOf(grid_, e2e::RgbOf(kHighlight)) > 100;
  })) << e2e::WindowPixelsOf(grid_, e2e::RgbOf(kHighlight));
  run_.Exit(true);
}

// Everything of the window is reached from the keyboard: Tab and Shift+Tab go
// round the controls of the page on view, past labels and frames, the tab
// strip among them; its arrow keys change the page; the links take the
// focus as well.
TEST_F(AccessibilityE2E, TabGoesRoundTheControlsAndTheArrowsOfTheTabStripChangeThePage) {
  ASSERT_NO_FATAL_FAILURE(StartShowing({"add id=8 tip=\"Reader keys\""}));
  const HWND main = run_.Main();
  const HWND pages = e2e::FindChildOfClass(main, WC_TABCONTROLA);
  ASSERT_NE(pages, nullptr);
  const auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &info)) return HWND{};
    return info.hwndFocus;
  };
  POINT inGrid{120, 8};
  ::ClientToScreen(grid_, &inGrid);
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(inGrid); },
                              .effect = [&] { return focus() == grid_; },
                              .trace = [&] { return std::to_string(win32::ToNumber(focus())); }}));

  // One key, and the focus it moves to.
  const auto step = [&](std::initializer_list<WORD> keys) {
    const HWND from = focus();
    if (!e2e::PressKeys(keys)) return HWND{};
    if (!e2e::WaitUntil([&] { return focus() != from; })) return HWND{};
    return focus();
  };
  // Tab from `start` until the focus is back there: the classes passed.
  const auto round = [&](HWND start) {
    std::vector<std::string> classes;
    for (int i = 0; i < 40; ++i) {
      const HWND next = step({VK_TAB});
      if (next == nullptr) return classes;
      EXPECT_TRUE(::IsChild(main, next)) << ClassOf(next);
      if (next == start) return classes;
      classes.push_back(ClassOf(next));
    }
    return classes;
  };
  const auto has = [](const std::vector<std::string>& classes, const std::string& name) {
    for (const auto& c : classes) {
      if (::lstrcmpiA(c.c_str(), name.c_str()) == 0) return true;
    }
    return false;
  };
  const auto list = [](const std::vector<std::string>& classes) {
    std::string text;
    for (const auto& c : classes) text += "[" + c + "]";
    return text;
  };

  // Shift+F10 opens the current row's commands.
  const auto menuShown = [] { return e2e::OpenMenuWindow() != nullptr; };
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::ListHoldsIcon(owner_, 8); }));
  ASSERT_TRUE(e2e::PressKeys({VK_SHIFT, VK_F10}));
  ASSERT_TRUE(e2e::WaitUntil(menuShown)) << "no commands menu";
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  ASSERT_TRUE(e2e::WaitUntil([&] { return !menuShown(); }));
  ASSERT_TRUE(e2e::WaitUntil([&] { return focus() == grid_; }));

  const std::vector<std::string> listPage = round(grid_);
  ASSERT_EQ(focus(), grid_) << "Tab came back to the grid after " << list(listPage);
  EXPECT_TRUE(has(listPage, WC_TABCONTROLA)) << list(listPage);
  EXPECT_TRUE(has(listPage, "Button")) << list(listPage);
  EXPECT_FALSE(has(listPage, "Static")) << list(listPage);
  // Shift+Tab goes back the same way.
  const HWND before = step({VK_SHIFT, VK_TAB});
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(ClassOf(before), listPage.back());
  EXPECT_EQ(step({VK_TAB}), grid_);

  // To the tab strip, and on to the options.
  for (int i = 0; i < 40 && focus() != pages; ++i) ASSERT_NE(step({VK_TAB}), nullptr);
  ASSERT_EQ(focus(), pages);
  const auto page = [&] { return ::SendMessageA(pages, TCM_GETCURSEL, 0, 0); };
  ASSERT_TRUE(e2e::PressKeys({VK_RIGHT}));
  ASSERT_TRUE(e2e::WaitUntil([&] { return page() == 1; })) << page();
  const std::vector<std::string> optionsPage = round(pages);
  EXPECT_TRUE(has(optionsPage, HOTKEY_CLASSA)) << list(optionsPage);
  EXPECT_TRUE(has(optionsPage, "CorvelleLinkLabel")) << list(optionsPage);
  EXPECT_TRUE(has(optionsPage, "ComboBox")) << list(optionsPage);

  // A link reads as a link, named by its text.
  const HWND link = e2e::FindChildOfClass(main, "CorvelleLinkLabel");
  ASSERT_NE(link, nullptr);
  char text[128] = {};
  ::GetWindowTextA(link, text, sizeof text);
  AccessibleRef object;
  ASSERT_EQ(ObjectOf(link, object), S_OK);
  const ChildInfo info = Read(object.get(), CHILDID_SELF);
  EXPECT_EQ(info.role, ROLE_SYSTEM_LINK);
  EXPECT_EQ(info.name, text);
  EXPECT_NE(info.state & STATE_SYSTEM_LINKED, 0) << info.state;
  EXPECT_EQ(info.action, "Jump");
  object.Reset();
  run_.Exit(true);
}

}  // namespace
}  // namespace corvelle
