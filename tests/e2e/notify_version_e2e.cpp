// The real corvelle.exe with two tray clients in one run: one that declared
// version 4 of the notify-icon callbacks and one that declared nothing. Clicks
// and keys from the grid and the menu of hidden icons reach each in its own
// form, and an icon shown again from the grid has its version declared again
// in the notification area.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "platform/win32/handle_cast.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kVersion4Id = 4;
constexpr std::uint32_t kClassicId = 3;

struct Callback {
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
};

// The client's "callback win=main msg=0x8001 wparam=N lparam=N" lines.
std::vector<Callback> Callbacks(const e2e::TrayClient& client) {
  std::vector<Callback> result;
  for (const std::string& line : client.Lines()) {
    if (line.rfind("callback win=main msg=0x8001 ", 0) != 0) continue;
    const std::size_t w = line.find("wparam=");
    const std::size_t l = line.find("lparam=");
    if (w == std::string::npos || l == std::string::npos) continue;
    result.push_back({static_cast<std::uint32_t>(std::strtoll(line.c_str() + w + 7, nullptr, 10)),
                      static_cast<std::uint32_t>(std::strtoll(line.c_str() + l + 7, nullptr, 10))});
  }
  return result;
}

std::string Describe(const std::vector<Callback>& callbacks) {
  std::string text;
  for (const Callback& c : callbacks) {
    text += " (" + std::to_string(c.wParam) + ", " + std::to_string(c.lParam >> 16) + ":" +
            std::to_string(c.lParam & 0xFFFF) + ")";
  }
  return text.empty() ? " (none)" : text;
}

// What an owner of version 4 should find in lParam: the message in the low
// word, the icon ID in the high one.
std::vector<std::uint32_t> Version4Form(std::uint32_t id, std::vector<std::uint32_t> messages) {
  for (std::uint32_t& message : messages) message |= id << 16;
  return messages;
}

std::vector<std::uint32_t> LParams(const std::vector<Callback>& callbacks) {
  std::vector<std::uint32_t> result;
  for (const Callback& c : callbacks) result.push_back(c.lParam);
  return result;
}

bool IsSetVersion(const e2e::TrayEvent& event, WindowHandle owner, std::uint32_t id) {
  return event.Is(nim::NIM_SETVERSION, owner, id);
}

class NotifyVersionE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  void Start() { ASSERT_NO_FATAL_FAILURE(run_.Start()); }

  // The own icon as it reached the notification area.
  e2e::TrayEvent OwnIcon() {
    EXPECT_TRUE(spy_.WaitFor(e2e::HasOwnIconAdd, 10s)) << e2e::Describe(spy_.Events());
    return e2e::OwnIconAdd(spy_);
  }

  // A double click on the own icon shows the window in front.
  void ShowWindow() { run_.ShowByOwnIcon(spy_); }

  // A point of the grid's row `row` in screen coordinates: rows are 18
  // pixels apart; the check box spans x 0-15, the icon 18-34.
  POINT GridPoint(int row, int x) {
    const HWND grid = e2e::FindChildOfClass(run_.Main(), "CorvelleGrid");
    EXPECT_NE(grid, nullptr) << "no grid";
    POINT at{x, 18 * row + 8};
    ::ClientToScreen(grid, &at);
    return at;
  }

  static bool RightClickAt(POINT at) {
    return e2e::ClickAt(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  }

  // Opens the menu of hidden icons as a right click on the own icon does,
  // and chooses its `item`th entry (from 1) with Enter.
  void ChooseFromMenu(int item) {
    OwnIcon();
    ASSERT_NE(e2e::OpenIconsMenu(spy_), nullptr) << "no menu";
    for (int i = 0; i < item; ++i) ASSERT_TRUE(e2e::PressKeys({VK_DOWN}));
    ASSERT_TRUE(e2e::PressKeys({VK_RETURN}));
    ASSERT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }))
        << "Enter closes the menu";
  }

  // Waits until `client` has received `count` callbacks.
  static bool HasCallbacks(const e2e::TrayClient& client, std::size_t count) {
    return Callbacks(client).size() >= count;
  }

  void Exit() { run_.Exit(true); }

  e2e::TraySpy spy_;
  e2e::CorvelleRun run_;
};

TEST_F(NotifyVersionE2E, EachOwnerIsClickedInTheFormItDeclaredAndItsVersionIsDeclaredAgain) {
  Start();
  // Declared on a record that holds uVersion (the first version has none).
  e2e::TrayClient four({"add id=4 tip=\"Four\"", "setversion id=4 version=4 size=488"});
  ASSERT_TRUE(four.WaitForLine("notify setversion")) << four.Log().Dump();
  e2e::TrayClient classic({"add id=3 tip=\"Classic\""});
  ASSERT_TRUE(classic.WaitForLine("notify add")) << classic.Log().Dump();
  const WindowHandle fourOwner = four.Window("main");
  const WindowHandle classicOwner = classic.Window("main");
  // Shown, the icon's version reaches the notification area as the owner sent it.
  const auto declared = [&](const std::vector<e2e::TrayEvent>& events) {
    return std::count_if(events.begin(), events.end(), [&](const e2e::TrayEvent& event) {
      return IsSetVersion(event, fourOwner, kVersion4Id) && event.version == 4;
    });
  };
  ASSERT_EQ(declared(spy_.Events()), 1) << e2e::Describe(spy_.Events());
  ShowWindow();

  // Every input below adds to a log compared whole or toggles an icon: it is
  // given again only when nothing reached either client or the area since.
  const auto arrivals = [&] {
    return std::to_string(Callbacks(four).size()) + "/" +
           std::to_string(Callbacks(classic).size()) + "/" +
           std::to_string(spy_.EventsOf(fourOwner, kVersion4Id).size()) + "/" +
           std::to_string(spy_.EventsOf(classicOwner, kClassicId).size());
  };
  const auto give = [&](std::function<bool()> input, std::function<bool()> effect) {
    return e2e::GiveInput(
        {.give = std::move(input), .effect = std::move(effect), .trace = arrivals});
  };

  // The mouse on the first client's icon, in the grid's first row. The
  // rest is done from the keyboard: a press on another row right after one
  // here can land where the pointer was under Wine.
  const POINT fourIcon = GridPoint(0, 26);
  ASSERT_TRUE(give([&] { return e2e::ClickAt(fourIcon); }, [&] { return HasCallbacks(four, 3); }))
      << Describe(Callbacks(four));
  ASSERT_TRUE(give([&] { return RightClickAt(fourIcon); }, [&] { return HasCallbacks(four, 6); }))
      << Describe(Callbacks(four));
  // The anchor of a version-4 callback is the pointer on the screen.
  const Callback release = Callbacks(four)[1];
  EXPECT_LE(std::abs(static_cast<int>(release.wParam & 0xFFFF) - fourIcon.x), 1) << release.wParam;
  EXPECT_LE(std::abs(static_cast<int>(release.wParam >> 16) - fourIcon.y), 1) << release.wParam;

  // The click gave the grid the focus. Enter is the keyboard's double
  // click, Shift+Enter a left click, Ctrl+Enter a right click.
  const auto press = [](std::initializer_list<WORD> keys) {
    return [keys] { return e2e::PressKeys(keys); };
  };
  ASSERT_TRUE(e2e::PressKeys({VK_UP}));
  ASSERT_TRUE(give(press({VK_RETURN}), [&] { return HasCallbacks(four, 8); }))
      << Describe(Callbacks(four));
  ASSERT_TRUE(give(press({VK_SHIFT, VK_RETURN}), [&] { return HasCallbacks(four, 11); }))
      << Describe(Callbacks(four));
  ASSERT_TRUE(e2e::PressKeys({VK_DOWN}));
  ASSERT_TRUE(give(press({VK_RETURN}), [&] { return HasCallbacks(classic, 1); }))
      << Describe(Callbacks(classic)) << " first:" << Describe(Callbacks(four));
  ASSERT_TRUE(give(press({VK_CONTROL, VK_RETURN}), [&] { return HasCallbacks(classic, 3); }))
      << Describe(Callbacks(classic));

  // Both hidden with Space; the menu of hidden icons lists them in the
  // grid's order.
  const auto deleted = [&](WindowHandle owner, std::uint32_t id) {
    return [&, owner, id] { return e2e::LastCallIs(spy_, owner, id, nim::NIM_DELETE); };
  };
  ASSERT_TRUE(give(press({VK_SPACE}), deleted(classicOwner, kClassicId)))
      << e2e::Describe(spy_.Events());
  ASSERT_TRUE(e2e::PressKeys({VK_UP}));
  ASSERT_TRUE(give(press({VK_SPACE}), deleted(fourOwner, kVersion4Id)))
      << e2e::Describe(spy_.Events());

  // The owner declares again while its icon is held out of the area: the
  // call succeeds for it and goes no further.
  ASSERT_TRUE(four.Run("setversion id=4 version=4 api=W size=936"));
  EXPECT_NE(four.Lines().back().find("result=1"), std::string::npos) << four.Log().Dump();
  EXPECT_EQ(declared(spy_.Events()), 1) << e2e::Describe(spy_.Events());

  ChooseFromMenu(1);
  ASSERT_TRUE(e2e::WaitUntil([&] { return HasCallbacks(four, 13); })) << Describe(Callbacks(four));
  ChooseFromMenu(2);
  ASSERT_TRUE(e2e::WaitUntil([&] { return HasCallbacks(classic, 4); }))
      << Describe(Callbacks(classic));

  EXPECT_EQ(
      LParams(Callbacks(four)),
      Version4Form(kVersion4Id, {WM_LBUTTONDOWN, WM_LBUTTONUP, nim::NIN_SELECT,     // mouse, left
                                 WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU,      // mouse, right
                                 WM_LBUTTONDBLCLK, nim::NIN_KEYSELECT,              // Enter
                                 WM_LBUTTONDOWN, WM_LBUTTONUP, nim::NIN_KEYSELECT,  // Shift+Enter
                                 WM_LBUTTONDBLCLK, nim::NIN_KEYSELECT}))            // the menu
      << Describe(Callbacks(four));
  // The classic form, unchanged: the ID in wParam, the message in lParam.
  const std::vector<Callback> classicCallbacks = Callbacks(classic);
  EXPECT_EQ(LParams(classicCallbacks), (std::vector<std::uint32_t>{WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                                                   WM_RBUTTONUP, WM_LBUTTONDBLCLK}))
      << Describe(classicCallbacks);
  for (const Callback& c : classicCallbacks) EXPECT_EQ(c.wParam, kClassicId);

  // Shown again from the grid: added in the owner's name, its version
  // declared again right after.
  ShowWindow();
  const auto addedAndDeclared = [&] {
    const auto events = spy_.EventsOf(fourOwner, kVersion4Id);
    return events.size() >= 2 && events[events.size() - 2].message == nim::NIM_ADD &&
           IsSetVersion(events.back(), fourOwner, kVersion4Id) && events.back().version == 4;
  };
  ASSERT_TRUE(give([&] { return e2e::ClickAt(GridPoint(0, 8)); }, addedAndDeclared))
      << e2e::Describe(spy_.EventsOf(fourOwner, kVersion4Id));

  // At the end the classic icon comes back without a version.
  Exit();
  const auto classicEvents = spy_.EventsOf(classicOwner, kClassicId);
  ASSERT_FALSE(classicEvents.empty());
  EXPECT_EQ(classicEvents.back().message, nim::NIM_ADD) << e2e::Describe(classicEvents);
  for (const e2e::TrayEvent& event : classicEvents) {
    EXPECT_NE(event.message, nim::NIM_SETVERSION) << e2e::Describe(classicEvents);
  }
  EXPECT_EQ(four.Quit(), 0u);
  EXPECT_EQ(classic.Quit(), 0u);
}

}  // namespace
}  // namespace corvelle
