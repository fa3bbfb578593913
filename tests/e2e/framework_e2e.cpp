// The framework over real windows: user input comes back through the
// controls as user changes, and a handler's error ends in the one error box.

#include "platform/win32/win32_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <memory>

#include "framework/forms.h"
#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/timer.h"
#include "framework/value_controls.h"
#include "framework/win32/win32_peers.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_platform.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

class FrameworkE2E : public ::testing::Test {
 protected:
  win32::Win32Platform win;
  win32::Win32PeerFactory peers;
  TApplication app{win};
  TForm& form = app.CreateForm("frmTest", "TfrmTest");

  void SetUp() override {
    app.SetPeerFactory(&peers);
    form.SetCaption("Corvelle framework test");
    form.SetBounds(80, 80, 360, 240);
  }
};

TEST_F(FrameworkE2E, ClicksAndChoicesInRealControlsAreUserChanges) {
  auto& box = form.Create<TCheckBox>("chbxHideTrayIcon");
  box.SetParent(&form);
  box.SetBounds(8, 8, 200, 20);
  auto& bar = form.Create<TTrackBar>("trbrMainWnd");
  bar.SetParent(&form);
  bar.SetBounds(8, 40, 200, 30);
  bar.SetRange(30, 255, 10);
  bar.SetPosition(255);
  auto& combo = form.Create<TComboBox>("cbbxLanguage");
  combo.SetParent(&form);
  combo.SetBounds(8, 80, 200, 24);
  combo.Items().Add("English");
  combo.Items().Add("Deutsch");
  int clicks = 0;
  int changes = 0;
  box.OnClick = [&](TComponent&) { ++clicks; };
  combo.OnChange = [&](TComponent&) { ++changes; };
  form.Show();

  const HWND boxWindow = win32::ToHwnd(box.Handle());
  ::SendMessageA(boxWindow, BM_CLICK, 0, 0);  // as a mouse click does
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 1);
  box.SetChecked(false);  // from code: mirrored, handled once, no echo
  EXPECT_EQ(::SendMessageA(boxWindow, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(clicks, 2);

  // The user moves the bar: the control sends WM_HSCROLL to its parent.
  const HWND barWindow = win32::ToHwnd(bar.Handle());
  EXPECT_EQ(::SendMessageA(barWindow, TBM_GETPOS, 0, 0), 255);
  ::SendMessageA(barWindow, TBM_SETPOS, TRUE, 100);
  ::SendMessageA(::GetParent(barWindow), WM_HSCROLL, TB_THUMBPOSITION,
                 reinterpret_cast<LPARAM>(barWindow));
  EXPECT_EQ(bar.Position(), 100);

  // A choice in the list arrives as CBN_SELCHANGE.
  const HWND comboWindow = win32::ToHwnd(combo.Handle());
  ::SendMessageA(comboWindow, CB_SETCURSEL, 1, 0);
  ::SendMessageA(::GetParent(comboWindow), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(comboWindow));
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
}

// A notification record is a pointer into its sender's memory: one that
// another thread or program sends, or anyone posts, must not be read
// where it points nowhere.
TEST_F(FrameworkE2E, NotificationsThatPointNowhereAreDropped) {
  auto& pages = form.Create<TPageControl>("pgctrlMain");
  pages.SetParent(&form);
  pages.SetBounds(0, 0, 300, 200);
  form.Create<TTabSheet>("tsTrayIconManager").SetParent(&pages);
  form.Create<TTabSheet>("tsOptions").SetParent(&pages);
  form.Show();
  const HWND formWindow = win32::ToHwnd(form.Handle());
  const HWND pagesWindow = win32::ToHwnd(pages.Handle());

  // The tab control's own notification still chooses the page.
  const HWND tab = ::FindWindowExA(pagesWindow, nullptr, WC_TABCONTROLA, nullptr);
  ASSERT_NE(tab, nullptr);
  ::SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  NMHDR selected{tab, 0, static_cast<UINT>(TCN_SELCHANGE)};
  ::SendMessageA(pagesWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&selected));
  EXPECT_EQ(pages.ActivePageIndex(), 1);

  for (const HWND window : {formWindow, pagesWindow}) {
    EXPECT_EQ(::SendMessageA(window, WM_NOTIFY, 0, 0), 0);
    EXPECT_EQ(::SendMessageA(window, WM_NOTIFY, 0, 0x10), 0);
    ::PostMessageA(window, WM_NOTIFY, 0, 0x20);
    std::atomic<bool> answered{false};
    std::thread sender([&] {
      DWORD_PTR result = 0;
      ::SendMessageTimeoutA(window, WM_NOTIFY, 0, 0x30, SMTO_NORMAL, 5000, &result);
      answered = true;
    });
    EXPECT_TRUE(e2e::WaitUntil([&] { return answered.load(); }));
    sender.join();
  }
  EXPECT_TRUE(::IsWindow(formWindow));
  EXPECT_TRUE(::IsWindow(pagesWindow));
}

// Pages made before their page control outlive it; what they do after it
// is gone must not reach its freed window.
TEST_F(FrameworkE2E, PagesOutliveTheirPageControl) {
  auto& first = form.Create<TTabSheet>("tsTrayIconManager");
  auto& second = form.Create<TTabSheet>("tsOptions");
  auto& pages = form.Create<TPageControl>("pgctrlMain");
  pages.SetParent(&form);
  pages.SetBounds(0, 0, 300, 200);
  first.SetParent(&pages);
  second.SetParent(&pages);
  pages.SetActivePageIndex(1);
  form.Show();

  pages.Free();
  // Fill the freed memory so that a late use of it shows.
  std::vector<std::unique_ptr<std::string>> filler;
  for (int i = 0; i < 200; ++i) filler.push_back(std::make_unique<std::string>(256, '\xCC'));
  first.SetCaption("List");
  second.SetVisible(false);
  second.Free();
  first.Free();
  EXPECT_TRUE(::IsWindow(win32::ToHwnd(form.Handle())));
}

// A drop-down list's window is as tall as its list when dropped; moving the
// box later must keep that room.
TEST_F(FrameworkE2E, AMovedDropDownListKeepsRoomForItsList) {
  auto& combo = form.Create<TComboBox>("cbbxLanguage");
  combo.SetParent(&form);
  combo.SetBounds(8, 8, 200, 24);
  for (const char* name : {"English", "Deutsch", "Francais", "Italiano"}) combo.Items().Add(name);
  form.Show();
  combo.SetBounds(8, 40, 220, 24);
  ::SendMessageA(win32::ToHwnd(combo.Handle()), CB_SHOWDROPDOWN, TRUE, 0);
  RECT dropped{};
  ::SendMessageA(win32::ToHwnd(combo.Handle()), CB_GETDROPPEDCONTROLRECT, 0,
                 reinterpret_cast<LPARAM>(&dropped));
  ::SendMessageA(win32::ToHwnd(combo.Handle()), CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(dropped.right - dropped.left, 220);
  EXPECT_GT(dropped.bottom - dropped.top, 24 + 50);
}

struct TooltipSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindTooltip(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TooltipSearch*>(data);
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) != TOOLTIPS_CLASSA || ::GetWindow(window, GW_OWNER) != search->owner) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// The tooltip window of this thread that `owner` owns; none when absent.
HWND TooltipOf(HWND owner) {
  TooltipSearch search{owner, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindTooltip, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(FrameworkE2E, HintsBecomeTooltipsOfTheirControls) {
  auto& button = form.Create<TSpeedButton>("btnStayOnTop");
  button.SetParent(&form);
  button.SetBounds(300, 4, 24, 24);
  button.SetHint("Stay on top");
  form.Show();
  const HWND tooltip = TooltipOf(win32::ToHwnd(form.Handle()));
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(::SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);

  char text[80] = {};
  TTTOOLINFOA info{};
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  info.hwnd = win32::ToHwnd(form.Handle());
  info.uId = reinterpret_cast<UINT_PTR>(win32::ToHwnd(button.Handle()));
  info.lpszText = text;
  ::SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, "Stay on top");

  button.SetHint("");
  EXPECT_EQ(::SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(FrameworkE2E, AnErrorOfATimerHandlerShowsTheCorvelleBox) {
  form.Show();
  auto& timer = form.Create<TTimer>("tmrFailing", win.platform().timers, 50);
  timer.SetOnTimer([&] {
    timer.SetEnabled(false);
    throw std::runtime_error("The registry key cannot be written");
  });

  // The box is modal on this thread: another thread reads and closes it.
  std::atomic<bool> seen{false};
  std::string text;
  std::thread closer([&] {
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDefaultTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (HWND box = ::FindWindowA("#32770", "Corvelle")) {
        char buffer[256] = {};
        ::GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);  // the box's text
        text = buffer;
        seen = true;
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const bool shown = e2e::WaitUntil([&] { return seen.load(); });
  closer.join();
  ASSERT_TRUE(shown) << "no box captioned Corvelle";
  EXPECT_EQ(text, "The registry key cannot be written");
  EXPECT_FALSE(timer.Enabled());
}

// Asked to end inside a modal loop of the system that keeps the quit
// message (as the loop that moves a window does), the run still ends.
TEST_F(FrameworkE2E, TheRunEndsWhenAModalLoopKeptTheQuitMessage) {
  form.Show();
  auto& outer = form.Create<TTimer>("tmrOuter", win.platform().timers, 50);
  auto& inner = form.Create<TTimer>("tmrInner", win.platform().timers, 50, false);
  outer.SetOnTimer([&] {
    outer.SetEnabled(false);
    inner.SetEnabled(true);
    MSG message{};
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) ::DispatchMessageA(&message);
  });
  inner.SetOnTimer([&] {
    inner.SetEnabled(false);
    app.Terminate();
  });

  // Should the run wait for ever, it is ended from outside, and fails.
  std::atomic<bool> ended{false};
  std::atomic<bool> rescued{false};
  const DWORD thread = ::GetCurrentThreadId();
  std::thread rescuer([&] {
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDefaultTimeout;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
      rescued = true;
      ::PostThreadMessageA(thread, WM_QUIT, 0, 0);
    }
  });
  win32::RunApplication(app);
  ended = true;
  rescuer.join();
  EXPECT_FALSE(rescued) << "the run did not end";
}

}  // namespace
}  // namespace corvelle
