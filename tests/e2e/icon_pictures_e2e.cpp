// Pictures where the system lends no icons between processes (Wine): the
// real corvelle.exe and hook with a tray client whose icon is one known
// colour. The colour is found in captures of the real grid and of the menu
// of hidden icons, and in the icon that Corvelle gives back to the
// notification area in the client's name; a window sent to the tray shows
// a picture too.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kRgb = 0xE01030;  // the client's icon, and nothing else on screen
constexpr std::uint32_t kSide = 16;
constexpr std::uint32_t kIconId = 5;

// The icon drawn at its size, less what a row's edge or a focus mark may
// cover.
constexpr std::size_t kShown = kSide * kSide / 2;

class IconPicturesE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  e2e::CorvelleRun run_;
};

TEST_F(IconPicturesE2E, TheClientsColoursAreInTheGridTheMenuAndTheIconGivenBack) {
  e2e::TraySpy spy;
  ASSERT_NO_FATAL_FAILURE(run_.Start());
  const std::string add = "add id=" + std::to_string(kIconId) +
                          " icon=solid rgb=" + std::to_string(kRgb) +
                          " side=" + std::to_string(kSide) + " tip=\"Red one\"";
  e2e::TrayClient client({add});
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  const WindowHandle owner = client.Window("main");
  run_.ShowByOwnIcon(spy);

  const HWND grid = e2e::FindChildOfClass(run_.Main(), "CorvelleGrid");
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::WindowPixelsOf(grid, kRgb) >= kShown; }))
      << "the grid shows " << e2e::WindowPixelsOf(grid, kRgb) << " pixels of the client's colour";

  // Hidden from the grid, with a click on its box.
  ASSERT_TRUE(run_.ClickFirstRowBoxUntil(spy, owner, kIconId, nim::NIM_DELETE))
      << e2e::Describe(spy.Events());

  // The menu of hidden icons shows it with its picture. It opens from the
  // notification area, where the window is mostly hidden: hidden first, as
  // Esc hides it. (Opened over the window, Wine now and then leaves the menu
  // under it on the screen, although it is the topmost window.)
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  ASSERT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(run_.Main()) == FALSE; }));
  const HWND menu = e2e::OpenIconsMenu(spy);
  ASSERT_NE(menu, nullptr) << "no menu";
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::WindowPixelsOf(menu, kRgb) >= kShown; }))
      << "the menu shows " << e2e::WindowPixelsOf(menu, kRgb) << " pixels of the client's colour";
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  ASSERT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }));

  // Shown again from the grid: the add in the client's name has its picture.
  run_.ShowByOwnIcon(spy);
  ASSERT_TRUE(run_.ClickFirstRowBoxUntil(spy, owner, kIconId, nim::NIM_ADD))
      << e2e::Describe(spy.Events());
  const e2e::TrayEvent back = spy.EventsOf(owner, kIconId).back();
  EXPECT_EQ(back.iconWidth, kSide) << e2e::Describe(back);
  EXPECT_EQ(back.iconHeight, kSide) << e2e::Describe(back);
  EXPECT_EQ(back.PixelsOf(kRgb), std::size_t{kSide} * kSide) << e2e::Describe(back);

  // Hidden again, it is given back at the end, with its picture too.
  ASSERT_TRUE(run_.ClickFirstRowBoxUntil(spy, owner, kIconId, nim::NIM_DELETE))
      << e2e::Describe(spy.Events());
  run_.Exit(true);
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::LastCallIs(spy, owner, kIconId, nim::NIM_ADD); }))
      << e2e::Describe(spy.Events());
  const e2e::TrayEvent last = spy.EventsOf(owner, kIconId).back();
  EXPECT_EQ(last.PixelsOf(kRgb), std::size_t{kSide} * kSide) << e2e::Describe(last);
}

TEST_F(IconPicturesE2E, AWindowSentToTheTrayHasAPicture) {
  e2e::TraySpy spy;
  ASSERT_NO_FATAL_FAILURE(run_.Start());
  e2e::TestWindow window("Corvelle pictured window");
  const auto trayed = [&] { return ::IsWindowVisible(window.hwnd()) == FALSE; };
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return window.Type("ctrl+alt+m"); },
                              .effect = trayed,
                              .trace = [&] { return std::to_string(trayed()); }}));
  e2e::TrayEvent add;
  ASSERT_TRUE(spy.WaitFor([&](const auto& events) {
    for (const auto& event : events) {
      if (event.message == nim::NIM_ADD && event.tip == "Corvelle pictured window") add = event;
    }
    return add.window != 0;
  })) << e2e::Describe(spy.Events());
  EXPECT_GT(add.iconWidth, 0u) << e2e::Describe(add);
  EXPECT_GT(add.iconHeight, 0u) << e2e::Describe(add);
  run_.Exit(true);
  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowVisible(window.hwnd()) != FALSE; }));
}

}  // namespace
}  // namespace corvelle
