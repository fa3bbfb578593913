// Pictures where the system lends no icons between processes (Wine): the
// real corvelle.exe and hook with a tray client whose icon is one known
// colour. The colour is found in captures of the real grid and of the menu
// of hidden icons, and in the icon that Corvelle gives back to the
// notification area in the client's name; a window sent to the tray shows
// a picture too.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kRgb = 0xE01030;  // the client's icon, and nothing else on screen
constexpr std::uint32_t kSide = 16;
constexpr std::uint32_t kIconId = 5;

// How many pixels of `window`, as it is on the screen now, are `rgb`:
// copied from the window's own DC and from the screen's, the larger count.
std::size_t PixelsOf(HWND window, std::uint32_t rgb) {
  RECT rect{};
  if (!::GetWindowRect(window, &rect)) return 0;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const win32::UniqueBitmap capture(
      ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const win32::UniqueMemoryDc memory(::CreateCompatibleDC(nullptr));
  if (!capture || !memory || bits == nullptr) return 0;
  const win32::SelectedObject selected(memory.get(), capture.get());
  const auto count = [&] {
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::size_t found = 0;
    for (int i = 0; i < width * height; ++i) found += e2e::NearColour(pixels[i], rgb) ? 1 : 0;
    return found;
  };
  std::size_t best = 0;
  if (HDC own = ::GetWindowDC(window)) {
    ::BitBlt(memory.get(), 0, 0, width, height, own, 0, 0, SRCCOPY);
    ::ReleaseDC(window, own);
    best = count();
  }
  const win32::WindowDc screen(nullptr);
  ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY);
  return std::max(best, count());
}

// The icon drawn at its size, less what a row's edge or a focus mark may
// cover.
constexpr std::size_t kShown = kSide * kSide / 2;

class IconPicturesE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  e2e::CorvelleRun run_;
};

// Held back: after the suites before it, about one run in four finds no
// pixel of the client's colour in the menu of hidden icons, although the
// grid showed them a moment before; not understood yet.
TEST_F(IconPicturesE2E, DISABLED_TheClientsColoursAreInTheGridTheMenuAndTheIconGivenBack) {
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
  EXPECT_TRUE(e2e::WaitUntil([&] { return PixelsOf(grid, kRgb) >= kShown; }))
      << "the grid shows " << PixelsOf(grid, kRgb) << " pixels of the client's colour";

  // Hidden from the grid: the box of the first row.
  POINT box{8, 8};
  ::ClientToScreen(grid, &box);
  const auto lastIs = [&](std::uint32_t message) {
    return [&spy, owner, message] {
      const auto events = spy.EventsOf(owner, kIconId);
      return !events.empty() && events.back().message == message;
    };
  };
  const auto trace = [&] { return std::to_string(spy.EventsOf(owner, kIconId).size()); };
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(box); },
                              .effect = lastIs(nim::NIM_DELETE),
                              .trace = trace}))
      << e2e::Describe(spy.Events());

  // The menu of hidden icons shows it with its picture.
  const e2e::TrayEvent own = e2e::OwnIconAdd(spy);
  ASSERT_NE(own.window, 0u);
  ::PostMessageA(win32::ToHwnd(own.window), own.callbackMessage, own.id, WM_RBUTTONUP);
  HWND menu = nullptr;
  ASSERT_TRUE(e2e::WaitUntil([&] { return (menu = e2e::OpenMenuWindow()) != nullptr; }))
      << "no menu";
  EXPECT_TRUE(e2e::WaitUntil([&] { return PixelsOf(menu, kRgb) >= kShown; }))
      << "the menu shows " << PixelsOf(menu, kRgb) << " pixels of the client's colour";
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  ASSERT_TRUE(e2e::WaitUntil([] { return e2e::OpenMenuWindow() == nullptr; }));

  // Shown again from the grid: the add in the client's name has its picture.
  ASSERT_TRUE(e2e::GiveInput(
      {.give = [&] { return e2e::ClickAt(box); }, .effect = lastIs(nim::NIM_ADD), .trace = trace}))
      << e2e::Describe(spy.Events());
  const e2e::TrayEvent back = spy.EventsOf(owner, kIconId).back();
  EXPECT_EQ(back.iconWidth, kSide) << e2e::Describe(back);
  EXPECT_EQ(back.iconHeight, kSide) << e2e::Describe(back);
  EXPECT_EQ(back.PixelsOf(kRgb), std::size_t{kSide} * kSide) << e2e::Describe(back);

  // Hidden again, it is given back at the end, with its picture too.
  ASSERT_TRUE(e2e::GiveInput({.give = [&] { return e2e::ClickAt(box); },
                              .effect = lastIs(nim::NIM_DELETE),
                              .trace = trace}))
      << e2e::Describe(spy.Events());
  run_.Exit(true);
  ASSERT_TRUE(e2e::WaitUntil(lastIs(nim::NIM_ADD))) << e2e::Describe(spy.Events());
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
