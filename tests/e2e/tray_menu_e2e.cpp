// The tray menu of hidden icons in a program of its own (menu_host.exe), with
// the real owner-drawn menu, the menu unit's message-filter hook and a tray
// client as the owner of the icons: opened by a right click on the own icon
// (its callback message, as the notification area sends it), driven by real
// mouse input through X and real keys through the system's input queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"
#include "tests/e2e/hosts/menu_host.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kCallback = 0x8001;  // the tray client's default

class MenuHost {
 public:
  MenuHost() : process_(e2e::ToolPath("menu_host.exe"), {"/log", log_.Path()}) {
    if (!log_.WaitForLine("ready", e2e::kDefaultTimeout, [&] { return process_.Running(); })) {
      throw std::runtime_error("menu_host did not start");
    }
    const std::string title = "menu host " + std::to_string(process_.Pid());
    control_ = ::FindWindowA(e2e::kMenuHostClass, title.c_str());
    if (control_ == nullptr) throw std::runtime_error("menu_host made no control window");
  }
  ~MenuHost() {
    if (process_.Running()) ::PostMessageA(control_, WM_CLOSE, 0, 0);
    process_.Wait(5s);  // killed by handle if it lingers
  }

  LRESULT Ask(UINT message, WPARAM wParam = 0) const {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutA(control_, message, wParam, 0, SMTO_NORMAL, 10000, &answer)) {
      throw std::runtime_error("menu_host does not answer");
    }
    return static_cast<LRESULT>(answer);
  }
  HWND Control() const { return control_; }
  std::uint32_t Pid() const { return process_.Pid(); }
  const e2e::LogFile& Log() const { return log_; }
  std::size_t Count(const std::string& line) const {
    const std::vector<std::string> lines = log_.Lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }

 private:
  e2e::LogFile log_{"menu_host"};
  e2e::ChildProcess process_;
  HWND control_ = nullptr;
};

TrayNotifyRecord AddRecord(HWND owner, std::int32_t id, std::u16string_view tip) {
  TrayNotifyRecord record;
  record.NotifyMessage = nim::NIM_ADD;
  record.cbSize = 88;
  record.hWnd = win32::ToNumber(owner);
  record.uID = id;
  record.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP;
  record.uCallbackMessage = kCallback;
  record.hIcon = win32::FromHicon(::LoadIconA(nullptr, IDI_INFORMATION));
  tip.copy(record.szTip, 64);
  return record;
}

class TrayMenuE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook's deliveries of the client's two icons, then hidden by the user.
    for (const auto& [id, tip] : {std::pair{1, u"Alpha"}, std::pair{2, u"Beta"}}) {
      TrayNotifyRecord record = AddRecord(owner, id, tip);
      ASSERT_TRUE(e2e::Deliver(listWindow, owner, record).has_value());
    }
    ASSERT_EQ(host.Ask(e2e::kMenuHostCount), 2);
    ASSERT_EQ(host.Ask(e2e::kMenuHostHide, 0), 1);
    ASSERT_EQ(host.Ask(e2e::kMenuHostHide, 1), 1);
    // The own icon, as the notification area knows it.
    ASSERT_TRUE(spy.WaitFor([&](const std::vector<e2e::TrayEvent>& events) {
      for (const e2e::TrayEvent& event : events) {
        if (event.message == nim::NIM_ADD && event.id == e2e::kMenuHostOwnIconID) {
          ownIcon = event;
          return true;
        }
      }
      return false;
    })) << e2e::Describe(spy.Events());
  }

  // What the notification area sends for a right click on the own icon.
  void RightClickOwnIcon() {
    ::PostMessageA(win32::ToHwnd(ownIcon.window), ownIcon.callbackMessage, e2e::kMenuHostOwnIconID,
                   WM_RBUTTONUP);
  }
  void OpenMenu() {
    RightClickOwnIcon();
    ASSERT_TRUE(e2e::WaitUntil([&] { return host.Ask(e2e::kMenuHostMenuOpen) == 1; }))
        << host.Log().Dump();
  }
  // The screen centre of the open menu's item at `position`.
  std::pair<int, int> ItemPoint(int position) {
    const LRESULT point = host.Ask(e2e::kMenuHostItemPoint, static_cast<WPARAM>(position));
    EXPECT_NE(point, 0) << "item " << position;
    return {static_cast<int>(point & 0xFFFF), static_cast<int>((point >> 16) & 0xFFFF)};
  }
  bool ClickItem(int position, int clicks = 1) {
    const auto [x, y] = ItemPoint(position);
    return e2e::Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                         "--repeat", std::to_string(clicks), "--delay", "80", "1"});
  }
  // The pointer on the item, once the menu has highlighted it.
  bool PointAt(int position) {
    const auto [x, y] = ItemPoint(position);
    return e2e::Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}) &&
           e2e::WaitUntil([&] { return host.Ask(e2e::kMenuHostSelected) == position; });
  }
  // The mouse messages the client's icon `id` got through its callback.
  std::vector<int> MouseMessagesOf(int id) const {
    std::vector<int> messages;
    const std::string prefix =
        "callback win=main msg=0x8001 wparam=" + std::to_string(id) + " lparam=";
    for (const std::string& line : client.Lines()) {
      if (line.rfind(prefix, 0) == 0) messages.push_back(std::stoi(line.substr(prefix.size())));
    }
    return messages;
  }
  bool WaitForMessage(int id, int message) const {
    return e2e::WaitUntil([&] {
      const std::vector<int> got = MouseMessagesOf(id);
      return std::find(got.begin(), got.end(), message) != got.end();
    });
  }

  e2e::TraySpy spy;  // first, so that every notify call finds it
  e2e::TrayClient client{{"window other"}};
  HWND owner = win32::ToHwnd(client.Window("main"));
  MenuHost host;
  HWND listWindow = reinterpret_cast<HWND>(host.Ask(e2e::kMenuHostListWindow));
  e2e::TrayEvent ownIcon;
};

TEST_F(TrayMenuE2E, AClickOnAnIconItemReachesItsOwnerWhileTheMenuStaysOpen) {
  OpenMenu();
  ASSERT_TRUE(ClickItem(1));  // Beta
  ASSERT_TRUE(WaitForMessage(2, WM_LBUTTONUP)) << client.Log().Dump();
  EXPECT_EQ(MouseMessagesOf(2), (std::vector<int>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(MouseMessagesOf(1).empty());
  EXPECT_EQ(host.Ask(e2e::kMenuHostMenuOpen), 1) << host.Log().Dump();
  // Still open once the wait for a second click is long over.
  EXPECT_TRUE(e2e::HoldsFor([&] { return host.Ask(e2e::kMenuHostMenuOpen) == 1; }, 1500ms))
      << host.Log().Dump();
  EXPECT_EQ(host.Count("closed"), 0u);
  EXPECT_EQ(MouseMessagesOf(2), (std::vector<int>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(TrayMenuE2E, ADoubleClickOnAnIconItemIsItsOwnersDoubleClick) {
  OpenMenu();
  ASSERT_TRUE(ClickItem(0, 2));  // Alpha
  ASSERT_TRUE(WaitForMessage(1, WM_LBUTTONDBLCLK)) << client.Log().Dump();
  const std::vector<int> got = MouseMessagesOf(1);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ((std::vector<int>(got.begin(), got.begin() + 3)),
            (std::vector<int>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}));
}

TEST_F(TrayMenuE2E, EnterOnAnIconItemIsADoubleClickAndClosesTheMenu) {
  OpenMenu();
  ASSERT_TRUE(PointAt(0));
  ASSERT_TRUE(e2e::PressKeys({VK_RETURN}));
  ASSERT_TRUE(WaitForMessage(1, WM_LBUTTONDBLCLK)) << client.Log().Dump();
  EXPECT_EQ(MouseMessagesOf(1), std::vector<int>{WM_LBUTTONDBLCLK});
  EXPECT_TRUE(host.Log().WaitForLine("closed")) << host.Log().Dump();
}

TEST_F(TrayMenuE2E, ShowHideAndExitAreOrdinaryItems) {
  // Alpha, Beta, the separator, "Show/Hide", "E&xit".
  for (const auto& [position, action] : {std::pair{3, "show/hide"}, std::pair{4, "exit"}}) {
    SCOPED_TRACE(action);
    const std::size_t closed = host.Count("closed");
    OpenMenu();
    ASSERT_TRUE(ClickItem(position));
    ASSERT_TRUE(host.Log().WaitForLine(action)) << host.Log().Dump();
    EXPECT_TRUE(e2e::WaitUntil([&] { return host.Count("closed") == closed + 1; }));
  }
  EXPECT_TRUE(MouseMessagesOf(1).empty());
  EXPECT_TRUE(MouseMessagesOf(2).empty());
}

TEST_F(TrayMenuE2E, TheOwnIconOpensNoSecondMenuWhileItsMenuIsOpen) {
  OpenMenu();
  RightClickOwnIcon();
  ASSERT_TRUE(e2e::WaitUntil([&] { return host.Count("right up") == 2; })) << host.Log().Dump();
  EXPECT_EQ(host.Ask(e2e::kMenuHostPopups), 1);
  EXPECT_EQ(host.Ask(e2e::kMenuHostMenuOpen), 1);
  ASSERT_TRUE(e2e::PressKeys({VK_ESCAPE}));
  ASSERT_TRUE(host.Log().WaitForLine("closed")) << host.Log().Dump();
  // Closed, it opens again.
  OpenMenu();
  EXPECT_EQ(host.Ask(e2e::kMenuHostPopups), 2);
}

}  // namespace
}  // namespace corvelle
