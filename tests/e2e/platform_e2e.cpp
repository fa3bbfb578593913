// The Win32 facilities of the seam against the real system.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/timer.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_platform.h"
#include "support/utils.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

// Runs the Win32 platform seam against the live system: a message window's handling of sent,
// posted and broadcast messages, window queries on a destroyed window, a timer's lifetime, the
// local day number, process and locale helpers, and move-only handle owners. Each test gets a
// fresh Win32Platform and calls it through the Platform interface, so the virtual seam itself is
// what is exercised.
class PlatformE2E : public ::testing::Test {
 protected:
  // Declared before `platform` so that the reference below binds to an already constructed object,
  // since members initialise in declaration order.
  win32::Win32Platform win;
  Platform& platform = win;
};

TEST_F(PlatformE2E, MessageWindowHearsPostsAndBroadcastsAndSurvivesAThrowingHandler) {
  const std::uint32_t taskbarCreated = platform.windows.RegisterWindowMessage("TaskbarCreated");
  std::vector<std::uint32_t> heard;
  // Captured by reference and set only once Handle() returns, so the handler's DefWindowProc call
  // uses the real handle.
  WindowHandle self = 0;
  auto window = platform.windows.CreateMessageWindow(
      [&](std::uint32_t message, WParam wParam, LParam lParam) -> LResult {
        // The throw checks that a failing handler cannot unwind through SendMessage: the expected
        // result below is 0 and the window keeps working afterwards.
        if (message == msg::WM_USER + 1) throw std::runtime_error("handler failed");
        if (message == msg::WM_USER + 2 || message == taskbarCreated) {
          heard.push_back(message);
          return 0;
        }
        return platform.windows.DefWindowProc(self, message, wParam, lParam);
      });
  const WindowHandle handle = self = window->Handle();
  EXPECT_TRUE(platform.windows.IsWindow(handle));
  EXPECT_EQ(platform.windows.GetWindowThreadProcessId(handle), ::GetCurrentProcessId());

  EXPECT_EQ(platform.windows.SendMessage(handle, msg::WM_USER + 1, 0, 0), 0)
      << "the exception stays inside the window procedure";
  EXPECT_TRUE(platform.windows.PostMessage(handle, msg::WM_USER + 2, 0, 0));
  ::PostMessageA(HWND_BROADCAST, taskbarCreated, 0, 0);
  ASSERT_TRUE(e2e::WaitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::uint32_t>{msg::WM_USER + 2, taskbarCreated}));

  // Destroying the owner destroys the window, so the handle no longer names a window and posting
  // to it fails.
  window.reset();
  EXPECT_FALSE(platform.windows.IsWindow(handle));
  EXPECT_FALSE(platform.windows.PostMessage(handle, msg::WM_USER + 2, 0, 0));
}

TEST_F(PlatformE2E, WindowQueriesOfAGoneWindowAnswerEmpty) {
  WindowHandle gone = 0;
  {
    auto window = platform.windows.CreateMessageWindow(nullptr);
    gone = window->Handle();
    EXPECT_EQ(platform.windows.GetClassName(gone, 256), "CorvelleMessageWindow");
    // A length of 9 leaves room for 8 characters plus the terminator, so the class name comes back
    // cut to its first 8 letters.
    EXPECT_EQ(platform.windows.GetClassName(gone, 9), "Corvelle") << "cut to the buffer";
  }
  // Once the scope has destroyed the window, every query answers empty or zero instead of failing.
  EXPECT_EQ(platform.windows.GetClassName(gone, 256), "");
  EXPECT_EQ(platform.windows.GetWindowText(gone), "");
  EXPECT_EQ(platform.windows.GetWindowThreadProcessId(gone), 0u);
  EXPECT_EQ(platform.windows.GetWindow(gone, wnd::GW_OWNER), 0u);
  EXPECT_EQ(GetExeNameOfWindow(platform, gone), "");
}

TEST_F(PlatformE2E, TimerTicksWhileTheThreadPumpsAndStopsWithItsOwner) {
  int ticks = 0;
  auto timer = std::make_unique<TTimer>(platform.timers, 10);
  timer->SetOnTimer([&] {
    // The lambda holds `timer` by reference, so the reset both destroys the timer mid-tick and
    // makes the wait below see nullptr.
    if (++ticks == 3) timer.reset();  // destroyed inside its own tick
  });
  ASSERT_TRUE(e2e::WaitUntil([&] { return timer == nullptr; }));

  // A witness of the same rhythm: by its fifth tick, a timer that outlived
  // its owner would have ticked again.
  int witnessTicks = 0;
  // At the same 10 ms interval, five witness ticks span time in which a timer that survived its
  // reset would have pushed `ticks` past 3.
  TTimer witness(platform.timers, 10);
  witness.SetOnTimer([&] { ++witnessTicks; });
  ASSERT_TRUE(e2e::WaitUntil([&] { return witnessTicks >= 5; }));
  EXPECT_EQ(ticks, 3);
}

TEST_F(PlatformE2E, TodayIsTheLocalDateAsADayNumber) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // 1 January 2000 was day 36526; count from there by the civil calendar.
  const auto daysFromCivil = [](int y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day falls last; for 1 January 2000, y becomes
    // 1999, era 4, yoe 399, doy 306, doe 146037, giving 730425.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe);
  };
  // Only the difference from 1 January 2000 matters, so the absolute epoch of daysFromCivil
  // cancels out.
  const double expected =
      36526 + daysFromCivil(now.wYear, now.wMonth, now.wDay) - daysFromCivil(2000, 1, 1);
  const double today = platform.timers.Today();
  // Midnight may pass between the two readings.
  EXPECT_TRUE(today == expected || today == expected + 1) << today << " vs " << expected;
}

TEST_F(PlatformE2E, SystemFactsAndLocaleRules) {
  EXPECT_EQ(platform.system.GetVersionPlatformId(), 2u) << "Wine reports the NT family";
  EXPECT_TRUE(IsWinNT(platform));

  const auto processes = platform.system.GetProcessList();
  ASSERT_TRUE(processes.has_value());
  const std::string exe = platform.system.ExecutablePath();
  bool foundSelf = false;
  for (const ProcessEntry& entry : *processes) {
    if (entry.processId == ::GetCurrentProcessId()) {
      foundSelf = true;
      EXPECT_TRUE(
          platform.system.AnsiSameText(ExtractFileName(entry.exeFile), ExtractFileName(exe)))
          << entry.exeFile << " vs " << exe;
    }
  }
  EXPECT_TRUE(foundSelf);

  EXPECT_EQ(platform.system.AnsiUpper("corvelle.exe \xe9t\xe9"), "CORVELLE.EXE \xc9T\xc9");
  EXPECT_EQ(platform.system.AnsiLower("TRAY.EXE"), "tray.exe");
  EXPECT_TRUE(platform.system.AnsiSameText("Tray.EXE", "tRAY.exe"));
  EXPECT_FALSE(platform.system.AnsiSameText("tray.exe", "tray.ex"));
  EXPECT_EQ(platform.system.WideToAnsi(u"Caf\u00e9"), "Caf\xe9");
  EXPECT_EQ(platform.system.DecimalSeparator(), '.');

  // A short form with no spaces proves the conversion happened; a path that does not exist yields
  // an empty string.
  const std::string shortPath = GetShortPath(platform, "C:\\Program Files");
  EXPECT_FALSE(shortPath.empty());
  EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
  EXPECT_EQ(GetShortPath(platform, "C:\\no such folder\\at all"), "");
}

TEST(HandlesE2E, OwnersCloseOnceAndMoveOwnership) {
  win32::UniqueEvent first(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(first);
  const HANDLE raw = first.get();
  // The move empties `first` but keeps the handle open; GetHandleInformation fails only once
  // `second` closes it.
  win32::UniqueEvent second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), raw);
  DWORD flags = 0;
  EXPECT_TRUE(::GetHandleInformation(raw, &flags));
  second.reset();
  EXPECT_FALSE(::GetHandleInformation(raw, &flags)) << "closed by its last owner";
}

}  // namespace
}  // namespace corvelle
