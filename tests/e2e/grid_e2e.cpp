// The grid of captured icons in a program of its own (grid_host.exe) on a
// real captured-icon list, used with real mouse and key input: what reaches
// the notification area in a tray client's name, the clicks the client gets,
// and reordering by drag and drop.

#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"
#include "tests/e2e/hosts/grid_host.h"
#include "ui/tray_grid.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kCallback = 0x8001;  // the tray client's default

class Host : public e2e::HostProgram {
 public:
  Host() : HostProgram("grid_host.exe", e2e::kGridHostClass, "grid host") {
    list_ = reinterpret_cast<HWND>(Ask(e2e::kGridListWindow));
  }

  int Count() const { return static_cast<int>(Ask(e2e::kGridCount)); }
  HWND Owner(int index) const { return reinterpret_cast<HWND>(Ask(e2e::kGridOwner, index)); }
  // The middle of a band of a row, on the screen.
  POINT Point(int row, TTrayGridPart part) const {
    const auto packed = static_cast<DWORD>(
        Ask(e2e::kGridPartPoint, static_cast<WPARAM>(row), static_cast<LPARAM>(part)));
    return {static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
  }
  HWND ListWindow() const { return list_; }

 private:
  HWND list_ = nullptr;
};

TrayNotifyRecord Record(std::uint32_t message, HWND owner, std::int32_t id,
                        std::u16string_view tip) {
  TrayNotifyRecord record;
  record.NotifyMessage = message;
  record.cbSize = 88;
  record.hWnd = win32::ToNumber(owner);
  record.uID = id;
  record.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP;
  record.uCallbackMessage = kCallback;
  record.hIcon = win32::FromHicon(::LoadIconA(nullptr, IDI_APPLICATION));
  tip.copy(record.szTip, 64);
  return record;
}

class GridE2E : public ::testing::Test {
 protected:
  e2e::TraySpy spy;  // first, so that every notify call finds it
  e2e::TrayClient client{{"add id=1 tip=Volume"}};
  HWND owner = win32::ToHwnd(client.Window("main"));
  Host host;

  void SetUp() override {
    ASSERT_EQ(Deliver(Record(NIM_ADD, owner, 1, u"Volume")), 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return host.Count() == 1; }));
    // The mouse reaches the grid only once its window is on the screen
    // where the rows are, in front of anything a test before left there.
    const POINT row = host.Point(0, TTrayGridPart::tgpText);
    const HWND form = reinterpret_cast<HWND>(host.Ask(e2e::kGridFormWindow));
    ASSERT_TRUE(e2e::WaitUntil([&] {
      return ::GetAncestor(::WindowFromPoint(row), GA_ROOT) == form;
    })) << "the grid's window is not under its rows";
  }

  // Waits until the grid's own window is under `at` and its form is the
  // window in front. A press on a window that is not in front first makes it
  // so, and the system drops the press when it cannot.
  bool GridReady(POINT at) {
    const HWND form = reinterpret_cast<HWND>(host.Ask(e2e::kGridFormWindow));
    if (!e2e::WaitUntil([&] { return ::GetAncestor(::WindowFromPoint(at), GA_ROOT) == form; })) {
      ADD_FAILURE() << "another window is over the grid at " << at.x << "," << at.y;
      return false;
    }
    if (!e2e::WaitUntil([&] {
          if (::GetForegroundWindow() == form) return true;
          host.Ask(e2e::kGridFocus);
          return false;
        })) {
      ADD_FAILURE() << "the grid's form does not come to the front";
      return false;
    }
    return true;
  }

  // Clicks on the first row's box until `effect` holds. The box toggles, so
  // a click is given again only when the row's state and the owner's calls
  // show that the one before did not arrive.
  bool ClickBox(const std::function<bool()>& effect) {
    const POINT at = host.Point(0, TTrayGridPart::tgpCheck);
    return e2e::GiveInput({.give = [&] { return GridReady(at) && e2e::ClickAt(at); },
                           .effect = effect,
                           .trace =
                               [&] {
                                 return std::to_string(host.Ask(e2e::kGridState, 0)) + "/" +
                                        std::to_string(OwnerEvents().size());
                               }});
  }

  // A press of the left button alone, which stays down, until `effect`
  // holds; given again only while the client has received nothing.
  bool Press(POINT at, const std::function<bool()>& effect) {
    return e2e::GiveInput({.give =
                               [&] {
                                 return GridReady(at) &&
                                        e2e::SendInputs({e2e::MouseInput(
                                            MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at)});
                               },
                           .effect = effect,
                           .trace = [&] { return std::to_string(Callbacks().size()); }});
  }

  // The hook's delivery in the client's name.
  std::optional<LRESULT> Deliver(const TrayNotifyRecord& record) {
    return e2e::Deliver(host.ListWindow(), owner, record);
  }
  std::vector<e2e::TrayEvent> OwnerEvents() const {
    return spy.EventsOf(win32::ToNumber(owner), 1);
  }
  std::vector<std::string> Callbacks() const {
    std::vector<std::string> result;
    for (const std::string& line : client.Lines()) {
      if (line.rfind("callback win=main", 0) == 0) result.push_back(line);
    }
    return result;
  }
};

TEST_F(GridE2E, ClicksOnTheCheckBoxHideAndShowTheClientsIcon) {
  spy.Clear();
  ASSERT_TRUE(ClickBox([&] { return host.Ask(e2e::kGridState, 0) != 0; }));
  ASSERT_TRUE(spy.WaitForCount(win32::ToNumber(owner), 1, 1)) << e2e::Describe(spy.Events());
  EXPECT_EQ(OwnerEvents()[0].message, static_cast<std::uint32_t>(NIM_DELETE));
  EXPECT_EQ(host.Ask(e2e::kGridState, 0), e2e::kGridHidden);

  ASSERT_TRUE(ClickBox([&] { return host.Ask(e2e::kGridState, 0) == 0; }));
  ASSERT_TRUE(spy.WaitForCount(win32::ToNumber(owner), 1, 2)) << e2e::Describe(spy.Events());
  const e2e::TrayEvent add = OwnerEvents()[1];
  EXPECT_EQ(add.message, static_cast<std::uint32_t>(NIM_ADD)) << e2e::Describe(add);
  EXPECT_EQ(add.tip, "Volume");
  EXPECT_TRUE(Callbacks().empty()) << "the check box is not the icon";
}

TEST_F(GridE2E, ClickOnTheIconReachesTheClientAsItsCallback) {
  // Press and release one at a time, each once the one before has arrived.
  const POINT icon = host.Point(0, TTrayGridPart::tgpIcon);
  ASSERT_TRUE(Press(icon, [&] { return !Callbacks().empty(); }));
  // The release, too, can be lost without a trace: given again only while
  // the client has received nothing more. It goes with the pointer on the
  // icon: X moves Wine's pointer to where its own is whenever a window comes
  // or goes under it, and a bare release would land there.
  ASSERT_TRUE(e2e::GiveInput({.give =
                                  [&] {
                                    return e2e::SendInputs({e2e::MouseInput(MOUSEEVENTF_MOVE, icon),
                                                            e2e::MouseInput(MOUSEEVENTF_LEFTUP)});
                                  },
                              .effect = [&] { return Callbacks().size() >= 2; },
                              .trace = [&] { return std::to_string(Callbacks().size()); }}))
      << client.Log().Dump() << " grid row " << host.Ask(e2e::kGridRow);
  EXPECT_EQ(Callbacks(),
            (std::vector<std::string>{"callback win=main msg=0x8001 wparam=1 lparam=513",
                                      "callback win=main msg=0x8001 wparam=1 lparam=514"}));
  EXPECT_TRUE(OwnerEvents().size() <= 1u) << "no state change: " << e2e::Describe(spy.Events());
}

TEST_F(GridE2E, EnterOnTheCurrentRowIsADoubleClick) {
  // The focus is given without the mouse, so that no click of this test or
  // of the one before can add a message of its own to the client's log.
  ASSERT_EQ(host.Ask(e2e::kGridRow), 0);
  ASSERT_TRUE(e2e::WaitUntil([&] {
    const HWND form = reinterpret_cast<HWND>(host.Ask(e2e::kGridFormWindow));
    return host.Ask(e2e::kGridFocus) == 1 && ::GetForegroundWindow() == form;
  })) << "the host's grid does not have the focus";
  ASSERT_TRUE(e2e::PressKeys({VK_RETURN}));
  ASSERT_TRUE(e2e::WaitUntil([&] { return !Callbacks().empty(); }));
  EXPECT_EQ(Callbacks(),
            std::vector<std::string>{"callback win=main msg=0x8001 wparam=1 lparam=515"});
}

TEST_F(GridE2E, DraggingARowReordersTheListAndTheRememberedOrder) {
  // A second icon of another executable: a copy of the client under another
  // name (the list takes no icon in the name of its own process's windows).
  const std::string folder = e2e::TempFilePath("gridother", "");
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string copy = folder + "\\trayother.exe";
  ASSERT_TRUE(::CopyFileA(e2e::ToolPath("trayclient.exe").c_str(), copy.c_str(), FALSE));
  e2e::TrayClient otherClient({}, copy);
  const HWND other = win32::ToHwnd(otherClient.Window("main"));
  ASSERT_EQ(Deliver(Record(NIM_ADD, other, 2, u"Other")), 0);
  ASSERT_EQ(host.Count(), 2);
  ASSERT_EQ(host.Owner(0), owner);
  const POINT from = host.Point(0, TTrayGridPart::tgpText);
  const POINT to = host.Point(1, TTrayGridPart::tgpText);

  // Step by step, as a hand does: the system merges queued moves, and a drag
  // takes the row under the pointer when it starts, so the drag must start
  // near the press before the pointer travels on. A drag whose press got lost
  // changes nothing and is made again; one under way or done is not, since a
  // second drag of the first row would move the other icon back.
  const auto drag = [&] {
    if (!GridReady(from)) return false;
    e2e::SendInputs({e2e::MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, from)});
    e2e::SendInputs({e2e::MouseInput(MOUSEEVENTF_MOVE, {from.x, from.y + 5})});
    const bool started = e2e::WaitUntil([&] { return host.Ask(e2e::kGridDragging) == 1; }, 3s);
    if (started) e2e::SendInputs({e2e::MouseInput(MOUSEEVENTF_MOVE, to)});
    e2e::SendInputs({e2e::MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP,
                                     started ? to : POINT{from.x, from.y + 5})});
    return true;
  };
  e2e::GiveInput({.give = drag,
                  .effect = [&] { return host.Owner(0) == other; },
                  .trace =
                      [&] {
                        return std::to_string(win32::ToNumber(host.Owner(0))) + "/" +
                               std::to_string(host.Ask(e2e::kGridDragging));
                      }});

  ASSERT_TRUE(e2e::WaitUntil([&] { return host.Owner(0) == other; }))
      << "the client's icon is still first; dragging=" << host.Ask(e2e::kGridDragging)
      << " row=" << host.Ask(e2e::kGridRow) << " count=" << host.Count() << " to=" << to.x << ","
      << to.y << " from=" << from.x << "," << from.y;
  EXPECT_EQ(host.Owner(1), owner);
  EXPECT_EQ(host.Ask(e2e::kGridRememberedPlace, 0), 0);
  EXPECT_EQ(host.Ask(e2e::kGridRememberedPlace, 1), 1);
  EXPECT_TRUE(Callbacks().empty());
}

}  // namespace
}  // namespace corvelle
