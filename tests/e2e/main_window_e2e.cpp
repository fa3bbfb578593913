// The real main window on the desktops its users have: at 144 DPI it and the
// rows of its list are half as large again as at 96 DPI, and a window the
// user moved and made taller opens where and as large as it was left.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/win32/handles.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";

HKEY CurrentUser() {
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(reg::HKEY_CURRENT_USER)));
}

// LogPixels of the session's prefix, which Wine reads when a program starts;
// put back as it was when the scope ends, so that the suites after this one
// run at their DPI.
class LogPixels {
 public:
  explicit LogPixels(DWORD dpi) {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(CurrentUser(), kDesktopKey, 0, nullptr, 0, reg::KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != reg::ERROR_SUCCESS) {
      return;
    }
    key_.reset(key);
    DWORD old = 0;
    DWORD size = sizeof old;
    DWORD type = 0;
    if (::RegQueryValueExA(key_.get(), "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old),
                           &size) == reg::ERROR_SUCCESS &&
        type == reg::REG_DWORD) {
      old_ = old;
    }
    set_ = ::RegSetValueExA(key_.get(), "LogPixels", 0, reg::REG_DWORD,
                            reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) == reg::ERROR_SUCCESS;
  }
  ~LogPixels() {
    if (!key_) return;
    if (old_) {
      ::RegSetValueExA(key_.get(), "LogPixels", 0, reg::REG_DWORD,
                       reinterpret_cast<const BYTE*>(&*old_), sizeof *old_);
    } else {
      ::RegDeleteValueA(key_.get(), "LogPixels");
    }
  }
  bool Set() const { return set_; }

 private:
  win32::UniqueKey key_;
  std::optional<DWORD> old_;
  bool set_ = false;
};

RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// The height of the list's first row: where, down the middle of its
// column, the first grid line (the face colour under each row) lies, read
// from the screen as the user sees it. `seen` describes the colours met.
std::optional<int> FirstRowHeight(HWND grid, std::string& seen) {
  RECT client{};
  ::GetClientRect(grid, &client);
  POINT origin{0, 0};
  ::ClientToScreen(grid, &origin);
  const win32::WindowDc screen(nullptr);
  if (!screen) return std::nullopt;
  const COLORREF line = ::GetSysColor(COLOR_BTNFACE);
  seen.clear();
  COLORREF last = CLR_INVALID;
  const int x = origin.x + client.right / 2;
  for (int y = 0; y < client.bottom; ++y) {
    const COLORREF pixel = ::GetPixel(screen.get(), x, origin.y + y);
    if (pixel != last) {
      seen += std::to_string(y) + ":" + std::to_string(pixel) + " ";
      last = pixel;
    }
    if (pixel == line) return y;
  }
  return std::nullopt;
}

// Whether the thread of `window` is in the system's loop that moves or sizes
// a window, which only the release of the mouse button ends.
bool InMoveSize(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  return ::GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
}

// Waits until the drag of `window` has ended; the release is given again
// only when the loop still runs after a generous wait, which it would have
// left had the release arrived.
bool DragEnded(HWND window) {
  if (e2e::WaitUntil([&] { return !InMoveSize(window); })) return true;
  return e2e::Xdotool({"mouseup", "1"}) && e2e::WaitUntil([&] { return !InMoveSize(window); });
}

class MainWindowE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }

  // One run: started, shown from its own icon, measured, ended by Exit.
  struct Measured {
    RECT window{};
    std::optional<int> rowHeight;
    std::string seen;
  };
  void Measure(Measured& measured) {
    e2e::TraySpy spy;
    e2e::CorvelleRun run;
    ASSERT_NO_FATAL_FAILURE(run.Start());
    ASSERT_NO_FATAL_FAILURE(run.ShowByOwnIcon(spy));
    measured.window = WindowRect(run.Main());
    const HWND grid = e2e::FindChildOfClass(run.Main(), "CorvelleGrid");
    ASSERT_NE(grid, nullptr);
    // Painted once shown: the first row's line is there.
    e2e::WaitUntil(
        [&] { return (measured.rowHeight = FirstRowHeight(grid, measured.seen)).has_value(); });
    run.Exit(true);
  }
};

TEST_F(MainWindowE2E, At144DpiTheWindowAndTheListsRowsAreHalfAgainAsLarge) {
  Measured at96;
  {
    const LogPixels dpi(96);
    ASSERT_TRUE(dpi.Set());
    ASSERT_NO_FATAL_FAILURE(Measure(at96));
  }
  e2e::DeleteSettings();
  Measured at144;
  {
    const LogPixels dpi(144);
    ASSERT_TRUE(dpi.Set());
    ASSERT_NO_FATAL_FAILURE(Measure(at144));
  }
  const auto width = [](const RECT& r) { return r.right - r.left; };
  const auto height = [](const RECT& r) { return r.bottom - r.top; };
  EXPECT_EQ(width(at96.window), 330) << Describe(at96.window);
  EXPECT_EQ(height(at96.window), 470) << Describe(at96.window);
  EXPECT_EQ(width(at144.window), 495) << Describe(at144.window);
  EXPECT_EQ(height(at144.window), 705) << Describe(at144.window);
  ASSERT_TRUE(at96.rowHeight) << at96.seen;
  ASSERT_TRUE(at144.rowHeight) << at144.seen;
  // Half a pixel of rounding either way.
  EXPECT_LE(std::abs(*at144.rowHeight * 2 - *at96.rowHeight * 3), 1)
      << *at96.rowHeight << " at 96 DPI, " << *at144.rowHeight << " at 144 DPI";
}

TEST_F(MainWindowE2E, AWindowMovedAndMadeTallerOpensWhereAndAsLargeAsItWasLeft) {
  RECT left{};
  {
    e2e::TraySpy spy;
    e2e::CorvelleRun run;
    ASSERT_NO_FATAL_FAILURE(run.Start());
    ASSERT_NO_FATAL_FAILURE(run.ShowByOwnIcon(spy));
    const HWND main = run.Main();
    const RECT before = WindowRect(main);
    ASSERT_EQ(Describe(before), "100,75 330x470");

    // Dragged by its caption 150 to the right and 40 down, with the X
    // mouse, as the user drags it.
    const int x = before.left + 120;
    const int y = before.top + ::GetSystemMetrics(SM_CYFRAME) + 8;
    auto drag = [](int fromX, int fromY, int toX, int toY) {
      return e2e::Xdotool({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY),
                           "mousedown", "1", "mousemove", "--sync", std::to_string(fromX + 10),
                           std::to_string(fromY + 5), "mousemove", "--sync", std::to_string(toX),
                           std::to_string(toY), "mouseup", "1"});
    };
    ASSERT_TRUE(drag(x, y, x + 150, y + 40));
    ASSERT_TRUE(DragEnded(main));
    ASSERT_TRUE(e2e::WaitUntil([&] { return WindowRect(main).left == before.left + 150; }))
        << Describe(WindowRect(main));
    const RECT moved = WindowRect(main);
    EXPECT_EQ(moved.top, before.top + 40) << Describe(moved);

    // Its bottom edge dragged 120 down: taller, no wider.
    const int edgeX = moved.left + 165;
    const int edgeY = moved.bottom - 2;
    ASSERT_TRUE(drag(edgeX, edgeY, edgeX, edgeY + 120));
    ASSERT_TRUE(DragEnded(main));
    ASSERT_TRUE(e2e::WaitUntil([&] { return WindowRect(main).bottom == moved.bottom + 120; }))
        << Describe(WindowRect(main));
    left = WindowRect(main);
    EXPECT_EQ(left.right - left.left, 330) << Describe(left);
    run.Exit(true);
  }
  EXPECT_EQ(e2e::SettingValue("Left"), std::to_string(left.left));
  EXPECT_EQ(e2e::SettingValue("Top"), std::to_string(left.top));
  EXPECT_EQ(e2e::SettingValue("Width"), "330");
  EXPECT_EQ(e2e::SettingValue("Height"), std::to_string(left.bottom - left.top));

  e2e::TraySpy spy;
  e2e::CorvelleRun again;
  ASSERT_NO_FATAL_FAILURE(again.Start());
  ASSERT_NO_FATAL_FAILURE(again.ShowByOwnIcon(spy));
  EXPECT_EQ(Describe(WindowRect(again.Main())), Describe(left));
  // The list took the room: the grid is 120 pixels taller than its design.
  const HWND grid = e2e::FindChildOfClass(again.Main(), "CorvelleGrid");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(WindowRect(grid).bottom - WindowRect(grid).top, 336 + 120);
  again.Exit(true);
}

}  // namespace
}  // namespace corvelle
