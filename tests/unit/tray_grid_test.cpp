/*
 * Tests the tray icon grid: how a point maps to a row's check, icon or text band, how clicks and
 * keys become check-state changes, messages posted to the owning programs or reorders, and what
 * painting, tips and the accessible model report. Each test's fixture builds a fake platform, an
 * owned icon list fed by NIM_ADD notification records, and a grid under a root component. SetUp
 * swaps in a fake grid peer and a menu peer that records popups. Tests add icons through AddIcons,
 * which must end with UpdateRowCount, then drive the grid only through its User* entry points,
 * Paint and the accessible model. They read back posted callback messages, list order, canvas
 * calls or accessibility events.
 */
#include "ui/tray_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/fakes/fake_grid_peer.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"

namespace corvelle {
namespace {

using S = TShiftStateElement;
using Part = TTrayGridPart;

// The callback message every added icon registers. Clicks keeps only posted messages with it, so
// other posted traffic is ignored.
constexpr std::uint32_t kCallback = 0x8001;

// Stands in for the popup menu's peer and appends each requested popup point, in screen
// coordinates, to the vector it was given.
class RecordingMenuPeer final : public IMenuPeer {
 public:
  explicit RecordingMenuPeer(std::vector<TPoint>& popups) : popups_(popups) {}
  void Popup(int x, int y) override { popups_.push_back({x, y}); }

 private:
  std::vector<TPoint>& popups_;
};

// Rows are 17 pixels high with a 1-pixel line below: row r spans y 18r to
// 18r+16. The client area's origin lies at (100, 200) on the screen.
class TrayGridTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  TQvOwnedTrayIconListEx list{fake};
  TComponent root;
  // Built from fake, list and root, so those members must stay declared above it: members are
  // initialized in declaration order.
  TQvTrayGrid& grid = root.Create<TQvTrayGrid>("TrayGrid", fake.platform, &list);
  // Non-owning; SetUp points it at the peer the grid then owns, so it is valid only while the grid
  // keeps that peer.
  fake::FakeGridPeer* peer = nullptr;
  TPopupMenu& menu = root.Create<TPopupMenu>("ppmnTrayIconsLst");
  std::vector<TPoint> popups;
  // The owner window of each added icon, in adding order, so owners[i] belongs to Icon(i) until a
  // test reorders the list.
  std::vector<WindowHandle> owners;

  void SetUp() override {
    auto owned = std::make_unique<fake::FakeGridPeer>();
    // Taken before the move, since after it only the grid holds the peer.
    peer = owned.get();
    grid.SetPeer(std::move(owned));
    menu.SetPeer(std::make_unique<RecordingMenuPeer>(popups));
    // Without a menu UserContextMenu opens nothing and returns false, as
    // ContextMenuFromTheMouseOnlyOverATitle checks.
    grid.PopupMenu = &menu;
  }

  // One icon per program, in the order added.
  void AddIcons(int count) {
    for (int i = 0; i < count; ++i) {
      // Numbered by owners.size() rather than i, so repeated calls keep names unique: after three
      // icons the next is PROG3.EXE.
      const std::string exe = "C:\\P\\PROG" + std::to_string(owners.size()) + ".EXE";
      owners.push_back(fake.AddProgramWindow(exe));
      // Each icon comes from its own window with ID 1 and a nonzero icon; the NOICON case below
      // passes 0 instead.
      list.HandleNotification(
          fake::MakeNotifyRecord(nim::NIM_ADD, owners.back(), 1, 0x5000, u"tip", kCallback));
    }
    // The grid's row count follows the list only when asked; without this, hit tests would still
    // see the old rows.
    grid.UpdateRowCount();
  }
  TQvOwnedTrayIcon& Icon(int index) { return list.Items(index); }
  // The mouse messages posted to the owners, in order.
  std::vector<LParam> Clicks() {
    std::vector<LParam> result;
    for (const auto& posted : fake.windows.posted) {
      // Here lParam carries the mouse message, for example 513 and 514 for a left press and
      // release.
      if (posted.message == kCallback) result.push_back(posted.lParam);
    }
    return result;
  }
  // A press and release at one point with the same shift state, so both land on the same band.
  void Click(TMouseButton button, TShiftState shift, int x, int y) {
    grid.UserMouseDown(button, shift, x, y);
    grid.UserMouseUp(button, shift, x, y);
  }
  void Key(std::uint16_t key, TShiftState shift = {}) { grid.UserKeyDown(key, shift); }
  std::vector<std::string> Order() {
    std::vector<std::string> result;
    for (int i = 0; i < list.Count(); ++i) result.push_back(Icon(i).GetExeName());
    return result;
  }
};

// Bands at 250 pixels wide: x 0–15 check, 16–17 gap, 18–34 icon, 35–249 text. y = 40 falls in row
// 2, which two icons do not fill.
TEST_F(TrayGridTest, HitTestingDividesARowIntoFixedBands) {
  AddIcons(2);
  const struct {
    int x, y;
    Part part;
  } cases[] = {
      {0, 20, Part::tgpCheck}, {15, 20, Part::tgpCheck}, {16, 20, Part::tgpNone},
      {17, 20, Part::tgpNone}, {18, 20, Part::tgpIcon},  {34, 20, Part::tgpIcon},
      {35, 20, Part::tgpText}, {249, 20, Part::tgpText}, {250, 20, Part::tgpNone},
      {40, 17, Part::tgpNone},  // the line between rows
      {40, 40, Part::tgpNone},  // below the last icon
      {-1, 20, Part::tgpNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid.GetPartAt({c.x, c.y}), c.part) << "at " << c.x << "," << c.y;
  }
  // Rects end exclusively: row 1 spans y 18 to 34, so its bottom is 35, and the check band ends at
  // 16.
  EXPECT_EQ(grid.GetPartRect(1, Part::tgpCheck), (TRect{0, 18, 16, 35}));
  EXPECT_EQ(grid.GetPartRect(1, Part::tgpIcon), (TRect{18, 18, 35, 35}));
  EXPECT_EQ(grid.GetPartRect(1, Part::tgpText), (TRect{35, 18, 250, 35}));
  EXPECT_EQ(grid.GetPartRect(1, Part::tgpNone), (TRect{0, 18, 250, 35}));

  // Without a list the grid still keeps one row, as an empty list does, but nothing in it can be
  // hit.
  grid.SetTrayIconList(nullptr);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.GetPartAt({40, 5}), Part::tgpNone);
}

// Plain clicks swap unchecked and checked; Shift at release gives the partial image; any button on
// the partial state gives checked and clears AutoHide.
TEST_F(TrayGridTest, CheckBoxCyclesShownHiddenAndInactiveStates) {
  AddIcons(1);
  TQvOwnedTrayIcon& icon = Icon(0);
  auto state = [&] { return std::string(TQvTrayGrid::CheckImage(icon)); };
  ASSERT_EQ(state(), kUncheckedImage);

  Click(TMouseButton::mbLeft, {}, 5, 5);
  EXPECT_EQ(state(), kCheckedImage);
  Click(TMouseButton::mbLeft, {}, 5, 5);
  EXPECT_EQ(state(), kUncheckedImage);
  // Shift with the release makes it hide while inactive, from any state.
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssShift, S::ssLeft}, 5, 5);
  grid.UserMouseUp(TMouseButton::mbLeft, {S::ssShift}, 5, 5);
  EXPECT_EQ(state(), kPartialImage);
  // Hide-while-inactive becomes hidden; the right and middle buttons toggle too.
  Click(TMouseButton::mbRight, {}, 5, 5);
  EXPECT_EQ(state(), kCheckedImage);
  EXPECT_FALSE(icon.AutoHide());
  Click(TMouseButton::mbMiddle, {}, 5, 5);
  EXPECT_EQ(state(), kUncheckedImage);
  // Check-box clicks post nothing to the owner, yet they must ask the peer for a repaint.
  EXPECT_TRUE(Clicks().empty());
  EXPECT_FALSE(peer->invalidated.empty());
}

// Each button's press and release are posted in turn: 513/514 left, 516/517 right, 519/520 middle,
// all with wParam 1, the icon's ID.
TEST_F(TrayGridTest, IconBandPassesEachButtonToTheOwner) {
  AddIcons(1);
  Click(TMouseButton::mbLeft, {}, 20, 5);
  Click(TMouseButton::mbRight, {}, 20, 5);
  Click(TMouseButton::mbMiddle, {}, 20, 5);
  EXPECT_EQ(Clicks(), (std::vector<LParam>{513, 514, 516, 517, 519, 520}));
  EXPECT_EQ(fake.windows.posted[0].window, owners[0]);
  EXPECT_EQ(fake.windows.posted[0].wParam, 1u);
  EXPECT_EQ(Icon(0).LastAccessTime, fake.timers.Today());

  // Nothing in the gap between check box and icon.
  Click(TMouseButton::mbLeft, {}, 16, 5);
  EXPECT_EQ(Clicks().size(), 6u);
  EXPECT_EQ(TQvTrayGrid::CheckImage(Icon(0)), std::string(kUncheckedImage));
}

// The press posts only 513; the release lands on the check box, so it toggles the icon to hidden
// instead of posting 514.
TEST_F(TrayGridTest, PressOnIconThenReleaseOnCheckBoxDeliversThePressAndToggles) {
  AddIcons(1);
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 20, 5);
  grid.UserMouseUp(TMouseButton::mbLeft, {}, 5, 5);
  EXPECT_EQ(Clicks(), (std::vector<LParam>{513}));
  EXPECT_TRUE(Icon(0).IsHidden());
}

// UserDblClick takes no point; the grid asks the peer where the pointer is, so PointAt decides.
// Only the icon band posts 515.
TEST_F(TrayGridTest, DoubleClickOnTheIconBandOnly) {
  AddIcons(1);
  peer->PointAt({40, 5});
  grid.UserDblClick();
  EXPECT_TRUE(Clicks().empty());
  peer->PointAt({20, 5});
  grid.UserDblClick();
  EXPECT_EQ(Clicks(), (std::vector<LParam>{515}));
}

// One icon per case and a fresh row each time, so no case sees another's state. Ctrl+Space and
// Alt+Enter do nothing.
TEST_F(TrayGridTest, SpaceAndEnterActOnTheCurrentRow) {
  const struct {
    std::uint16_t key;
    TShiftState shift;
    std::vector<LParam> clicks;
    const char* image;
  } cases[] = {
      {vk::VK_SPACE, {}, {}, kCheckedImage},
      {vk::VK_SPACE, {S::ssShift}, {}, kPartialImage},
      {vk::VK_SPACE, {S::ssCtrl}, {}, kUncheckedImage},
      {vk::VK_RETURN, {}, {515}, kUncheckedImage},
      {vk::VK_RETURN, {S::ssCtrl}, {516, 517}, kUncheckedImage},
      {vk::VK_RETURN, {S::ssShift}, {513, 514}, kUncheckedImage},
      {vk::VK_RETURN, {S::ssAlt}, {}, kUncheckedImage},
  };
  AddIcons(static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    grid.SetRow(static_cast<int>(i));
    // Cleared per case so Clicks shows only what this key posted.
    fake.windows.posted.clear();
    Key(c.key, c.shift);
    EXPECT_EQ(Clicks(), c.clicks) << "case " << i;
    EXPECT_EQ(TQvTrayGrid::CheckImage(Icon(static_cast<int>(i))), std::string(c.image))
        << "case " << i;
  }
}

// For version 4 owners the mouse messages are followed by a selection message: NIN_KEYSELECT from
// keys, NIN_SELECT from the mouse, WM_CONTEXTMENU for the right button either way.
TEST_F(TrayGridTest, KeysReachAVersion4OwnerAsKeyboardSelectionsAndTheMouseAsMouseSelections) {
  AddIcons(1);
  Icon(0).NotifyVersion = 4;
  const auto posted = [this] {
    std::vector<std::uint32_t> messages;  // lParam's low word in that form
    // The mask drops lParam's high word, leaving the message.
    for (LParam lParam : Clicks()) messages.push_back(static_cast<std::uint32_t>(lParam) & 0xFFFF);
    // Clearing after each read makes every check see one action only.
    fake.windows.posted.clear();
    return messages;
  };
  using Messages = std::vector<std::uint32_t>;
  Key(vk::VK_RETURN);
  EXPECT_EQ(posted(), (Messages{515, nim::NIN_KEYSELECT}));
  Key(vk::VK_RETURN, {S::ssShift});
  EXPECT_EQ(posted(), (Messages{513, 514, nim::NIN_KEYSELECT}));
  Key(vk::VK_RETURN, {S::ssCtrl});
  EXPECT_EQ(posted(), (Messages{516, 517, msg::WM_CONTEXTMENU}));
  Click(TMouseButton::mbLeft, {}, 20, 5);
  EXPECT_EQ(posted(), (Messages{513, 514, nim::NIN_SELECT}));
  Click(TMouseButton::mbRight, {}, 20, 5);
  EXPECT_EQ(posted(), (Messages{516, 517, msg::WM_CONTEXTMENU}));
}

// Ctrl+Up on row 0 and Ctrl+Down on the last row change nothing; otherwise two neighbours swap and
// the current row follows the moved icon.
TEST_F(TrayGridTest, CtrlUpAndDownMoveTheIconAndFollowItButStopAtTheEnds) {
  AddIcons(3);
  const std::vector<std::string> start = Order();

  Key(vk::VK_UP, {S::ssCtrl});
  EXPECT_EQ(Order(), start);
  EXPECT_EQ(grid.Row(), 0);

  Key(vk::VK_DOWN, {S::ssCtrl});
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[0], start[2]}));
  EXPECT_EQ(grid.Row(), 1);
  // The swap reaches the list's AutoHideList too, whose first item is now the moved program.
  EXPECT_EQ(list.AutoHideList().Items(0).ExeName, start[1]);

  grid.SetRow(2);
  Key(vk::VK_DOWN, {S::ssCtrl});
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[0], start[2]}));
  EXPECT_EQ(grid.Row(), 2);

  Key(vk::VK_UP, {S::ssCtrl});
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[2], start[0]}));
  EXPECT_EQ(grid.Row(), 1);

  // Plain Up and Down only move the current row.
  Key(vk::VK_UP);
  EXPECT_EQ(grid.Row(), 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[2], start[0]}));
}

// With no icons the single row must post nothing, call the shell for nothing and open no menu,
// whatever key or click reaches it.
TEST_F(TrayGridTest, AnEmptyListShowsOneRowThatTakesNoCommand) {
  EXPECT_EQ(grid.RowCount(), 1);
  for (std::uint16_t key : {vk::VK_SPACE, vk::VK_RETURN, vk::VK_UP, vk::VK_DOWN}) {
    Key(key);
    Key(key, {S::ssCtrl});
  }
  Click(TMouseButton::mbLeft, {}, 5, 5);
  Click(TMouseButton::mbLeft, {}, 20, 5);
  EXPECT_FALSE(grid.UserContextMenu(kContextMenuFromKeyboard, kContextMenuFromKeyboard));
  EXPECT_FALSE(grid.UserContextMenu(150, 205));
  EXPECT_TRUE(Clicks().empty());
  EXPECT_TRUE(fake.shell.calls.empty());
  EXPECT_TRUE(popups.empty());
}

TEST_F(TrayGridTest, ContextMenuFromKeyboardOpensBesideTheCurrentRow) {
  AddIcons(3);
  grid.SetRow(1);
  // Both coordinates at kContextMenuFromKeyboard make the grid place the menu by the current row
  // instead of a pointer position.
  EXPECT_TRUE(grid.UserContextMenu(kContextMenuFromKeyboard, kContextMenuFromKeyboard));
  // Left of the text band + 20, top of the row + half the row height.
  EXPECT_EQ(popups, (std::vector<TPoint>{{100 + 35 + 20, 200 + 18 + 8}}));
}

TEST_F(TrayGridTest, ContextMenuFromTheMouseOnlyOverATitle) {
  AddIcons(2);
  // Screen (120, 220) is client (20, 20), the icon band of row 1; (140, 240) is client (40, 40),
  // past the second row.
  EXPECT_FALSE(grid.UserContextMenu(100 + 20, 200 + 20));  // icon band
  EXPECT_FALSE(grid.UserContextMenu(100 + 40, 200 + 40));  // below the last icon
  EXPECT_TRUE(popups.empty());

  // A right press on a title makes that row current before the menu opens.
  grid.UserMouseDown(TMouseButton::mbRight, {S::ssRight}, 40, 20);
  EXPECT_EQ(grid.Row(), 1);
  // Over a title the menu opens at the given screen point itself: (140, 220).
  EXPECT_TRUE(grid.UserContextMenu(100 + 40, 200 + 20));
  EXPECT_EQ(popups, (std::vector<TPoint>{{140, 220}}));
  // With Ctrl held the press leaves the current row alone.
  grid.UserMouseDown(TMouseButton::mbRight, {S::ssRight, S::ssCtrl}, 40, 5);
  EXPECT_EQ(grid.Row(), 1);

  // Even over a title, no menu means no popup and false.
  grid.PopupMenu = nullptr;
  EXPECT_FALSE(grid.UserContextMenu(100 + 40, 200 + 20));
}

// WM_CONTEXTMENU carries 16-bit screen coordinates, negative on a monitor
// left of or above the primary one; only both at 0xFFFF mean the keyboard.
TEST_F(TrayGridTest, ContextMenuFromTheMouseOnAMonitorLeftOfOrAboveThePrimary) {
  AddIcons(2);
  // Each coordinate is cast to 16 bits as WM_CONTEXTMENU packs it: -1200 becomes 64336, and the
  // grid must read it back as -1200 to find client (40, 20) on row 1's title.
  for (const TPoint origin : {TPoint{-1200, 200}, TPoint{100, -900}, TPoint{-1200, -900}}) {
    peer->origin = origin;
    popups.clear();
    const TPoint title{origin.x + 40, origin.y + 20};
    EXPECT_TRUE(grid.UserContextMenu(static_cast<std::uint16_t>(title.x),
                                     static_cast<std::uint16_t>(title.y)))
        << origin.x << "," << origin.y;
    EXPECT_EQ(popups, std::vector<TPoint>{title});
    const TPoint icon{origin.x + 20, origin.y + 20};
    EXPECT_FALSE(grid.UserContextMenu(static_cast<std::uint16_t>(icon.x),
                                      static_cast<std::uint16_t>(icon.y)));
  }
}

// A press at y 5 moved to 8 is 3 pixels; at 9 it is 4, which starts a drag. Dropping at y 40, in
// row 2 (36–52), moves the first icon to third place.
TEST_F(TrayGridTest, DraggingATitleReordersByIdentity) {
  AddIcons(3);
  const std::vector<std::string> start = Order();
  // A move of 3 pixels is not yet a drag; 4 is.
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 60, 5);
  grid.UserMouseMove({S::ssLeft}, 60, 8);
  EXPECT_FALSE(grid.Dragging());
  grid.UserMouseMove({S::ssLeft}, 60, 9);
  ASSERT_TRUE(grid.Dragging());
  grid.UserMouseUp(TMouseButton::mbLeft, {}, 60, 40);
  EXPECT_FALSE(grid.Dragging());
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[2], start[0]}));
  // A finished drag resets its start to -1.
  EXPECT_EQ(grid.DragStartY(), -1);
  EXPECT_TRUE(Clicks().empty());

  // Dropped below the last row: the last place. The dragged icon is the one
  // under the pointer as the drag starts.
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 60, 5);
  grid.UserMouseMove({S::ssLeft}, 60, 9);
  grid.UserMouseUp(TMouseButton::mbLeft, {}, 60, 150);
  EXPECT_EQ(Order(), (std::vector<std::string>{start[2], start[0], start[1]}));

  // Outside the grid nothing is dropped; Escape cancels.
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 60, 5);
  grid.UserMouseMove({S::ssLeft}, 60, 9);
  // y 500 lies beyond the grid, so the release drops nothing and the order stays as before.
  grid.UserMouseUp(TMouseButton::mbLeft, {}, 60, 500);
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 60, 5);
  grid.UserMouseMove({S::ssLeft}, 60, 9);
  ASSERT_TRUE(grid.Dragging());
  Key(vk::VK_ESCAPE);
  EXPECT_FALSE(grid.Dragging());
  EXPECT_EQ(Order(), (std::vector<std::string>{start[2], start[0], start[1]}));

  // A press on the icon band never drags.
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 20, 5);
  grid.UserMouseMove({S::ssLeft}, 20, 30);
  EXPECT_FALSE(grid.Dragging());
}

TEST_F(TrayGridTest, ADragMarksWhereTheIconLandsAndTheMovedRowStaysSelected) {
  AddIcons(4);
  const std::vector<std::string> start = Order();
  // The line across the title band of the marked row, as painted.
  auto markTops = [&] {
    fake::RecordingCanvas canvas;
    grid.Paint(canvas, {0, 0, 250, 18 * 4});
    std::vector<int> tops;
    TSystemColor brush = TSystemColor::clWindow;
    for (const auto& call : canvas.calls) {
      if (call.op == "brush") brush = call.color;
      if (call.op == "fill" && brush == TSystemColor::clWindowText) tops.push_back(call.rect.top);
    }
    return tops;
  };

  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 60, 5);
  grid.UserMouseMove({S::ssLeft}, 60, 9);
  ASSERT_TRUE(grid.Dragging());
  // A drag still over its own row has no drop row and no mark.
  EXPECT_EQ(grid.DropRow(), -1) << "over its own row it lands nowhere else";
  struct Step {
    int y, row;
    bool below;
    int lineTop;
  };
  // Down onto row 2: below it; under the last row: below the last one.
  for (const Step step : {Step{40, 2, true, 51}, Step{150, 3, true, 69}}) {
    grid.UserMouseMove({S::ssLeft}, 60, step.y);
    EXPECT_EQ(grid.DropRow(), step.row) << step.y;
    EXPECT_EQ(grid.DropBelow(), step.below) << step.y;
    EXPECT_EQ(markTops(), std::vector<int>{step.lineTop}) << step.y;
  }
  grid.UserMouseUp(TMouseButton::mbLeft, {}, 60, 40);
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[2], start[0], start[3]}));
  // The icon dropped on row 2 stays the current row there.
  EXPECT_EQ(grid.Row(), 2) << "the moved icon stays selected";
  EXPECT_EQ(grid.DropRow(), -1);
  EXPECT_TRUE(markTops().empty());

  // Up from the last row onto the first: above it; Escape takes the mark away.
  grid.UserMouseDown(TMouseButton::mbLeft, {S::ssLeft}, 60, 60);
  grid.UserMouseMove({S::ssLeft}, 60, 64);
  grid.UserMouseMove({S::ssLeft}, 60, 5);
  ASSERT_TRUE(grid.Dragging());
  EXPECT_EQ(grid.DropRow(), 0);
  EXPECT_FALSE(grid.DropBelow());
  EXPECT_EQ(markTops(), std::vector<int>{0});
  Key(vk::VK_ESCAPE);
  EXPECT_EQ(grid.DropRow(), -1);
  EXPECT_EQ(Order(), (std::vector<std::string>{start[1], start[2], start[0], start[3]}));
}

TEST_F(TrayGridTest, TipShowsOnlyForATitleWiderThanItsBand) {
  AddIcons(2);
  // The text band starts at 35, so 75 leaves 40 pixels; with one pixel per character, 40 'a's fit
  // and 41 'b's do not.
  grid.SetColWidth(75);  // text band: 40 pixels
  peer->charWidth = 1;
  Icon(0).Tip = std::string(40, 'a');
  Icon(1).Tip = std::string(41, 'b');

  peer->PointAt({50, 5});
  grid.UserMouseMove({}, 50, 5);
  fake.timers.Advance(kHintTimerInterval);
  // The hint row is recorded even when the tip fits and no hint shows.
  EXPECT_EQ(grid.HintRow(), 0);
  EXPECT_FALSE(grid.HintWindow().Visible());

  peer->PointAt({50, 23});
  grid.UserMouseMove({}, 50, 23);
  fake.timers.Advance(kHintTimerInterval);
  ASSERT_TRUE(grid.HintWindow().Visible());
  EXPECT_EQ(grid.HintRow(), 1);
  EXPECT_EQ(grid.HintWindow().Caption(), Icon(1).Tip);
  EXPECT_EQ(grid.HintWindow().Left(), 100 + 35);
  // Left is the origin's x plus the text band's left, 135; top traces to 200 + 23 + 17 + 3 = 243.
  EXPECT_EQ(grid.HintWindow().Top(), 200 + 23 + 17 + 3);

  // It stays while the pointer is over the grid, and goes when it leaves.
  fake.timers.Advance(kHintTimerInterval);
  EXPECT_TRUE(grid.HintWindow().Visible());
  // Moving the reported cursor off the grid makes the next tick hide the hint.
  peer->cursor = TPoint{0, 0};
  fake.timers.Advance(kHintTimerInterval);
  EXPECT_FALSE(grid.HintWindow().Visible());

  // Not while another window is active.
  peer->formActive = false;
  peer->PointAt({50, 23});
  grid.UserMouseMove({}, 50, 5);
  fake.timers.Advance(2 * kHintTimerInterval);
  EXPECT_FALSE(grid.HintWindow().Visible());
}

// Three check images for three icons, row 1 checked since it is hidden; only two icon draws,
// because the NOICON icon passed 0 and has none to draw.
TEST_F(TrayGridTest, CellsDrawCheckImageIconAndTitleScaledByRowHeight) {
  AddIcons(2);
  // An icon without a copy of the owner's icon.
  owners.push_back(fake.AddProgramWindow("C:\\P\\NOICON.EXE"));
  list.HandleNotification(
      fake::MakeNotifyRecord(nim::NIM_ADD, owners.back(), 1, 0, u"none", kCallback));
  grid.UpdateRowCount();
  Icon(1).SetHidden(true);
  grid.SetRow(1);

  fake::RecordingCanvas canvas;
  grid.Paint(canvas, {0, 0, 250, 180});
  std::vector<std::string> images;
  std::vector<TRect> icons;
  std::vector<std::pair<std::string, TPoint>> texts;
  for (const auto& call : canvas.calls) {
    if (call.op == "and") images.push_back(call.text);
    if (call.op == "icon") icons.push_back(call.rect);
    if (call.op == "text") texts.emplace_back(call.text, call.at);
  }
  EXPECT_EQ(images, (std::vector<std::string>{kUncheckedImage, kCheckedImage, kUncheckedImage}));
  EXPECT_EQ(icons, (std::vector<TRect>{{21, 0, 38, 17}, {21, 18, 38, 35}}));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].second, (TPoint{42, 2}));
  EXPECT_EQ(texts[2].first, "none");

  // The selected row's text on the highlight; the placeholder in grey tiles.
  auto rowCalls = [&](int top) {
    std::vector<std::string> ops;
    TSystemColor brush = TSystemColor::clWindow;
    for (const auto& call : canvas.calls) {
      if (call.op == "brush") brush = call.color;
      if ((call.op == "fill" || call.op == "text") && call.rect.top >= top &&
          call.rect.top < top + 17) {
        ops.push_back(call.op + ":" + std::to_string(static_cast<int>(brush)));
      }
    }
    return ops;
  };
  auto has = [](const std::vector<std::string>& ops, const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
  };
  const std::string highlight =
      "fill:" + std::to_string(static_cast<int>(TSystemColor::clHighlight));
  const std::string face = "fill:" + std::to_string(static_cast<int>(TSystemColor::clBtnFace));
  EXPECT_TRUE(has(rowCalls(18), highlight));
  EXPECT_FALSE(has(rowCalls(0), highlight));
  // Row 2, the NOICON icon at y 36, is filled with clBtnFace.
  EXPECT_TRUE(has(rowCalls(36), face));
}

TEST_F(TrayGridTest, RepaintingOneRowDrawsOnlyThatRow) {
  // With 50 icons and room for 10 rows, row 30 lies scrolled out; painting only its cell must draw
  // one check image, not every row.
  AddIcons(50);
  peer->clientSize = {250, 18 * 10};
  grid.SetRow(30);
  fake::RecordingCanvas canvas;
  grid.Paint(canvas, grid.CellRect(0, grid.Row()));
  int images = 0;
  for (const auto& call : canvas.calls) images += call.op == "and" ? 1 : 0;
  EXPECT_EQ(images, 1);
}

// The title row is drawn only with a fixed row, at (2, 2), and then shifts the icons down: y 5
// hits nothing, y 23 the first icon's title.
TEST_F(TrayGridTest, TitleRowIsDrawnOnlyWithFixedRows) {
  AddIcons(1);
  grid.SetTitle("Name");
  fake::RecordingCanvas canvas;
  grid.Paint(canvas, {0, 0, 250, 180});
  for (const auto& call : canvas.calls) EXPECT_NE(call.text, "Name");

  grid.SetFixedRows(1);
  // A fixed row changes the row count, so it must be updated before painting or hit testing.
  grid.UpdateRowCount();
  canvas.calls.clear();
  grid.Paint(canvas, {0, 0, 250, 180});
  ASSERT_FALSE(canvas.calls.empty());
  bool title = false;
  for (const auto& call : canvas.calls) title |= call.text == "Name" && call.at == TPoint{2, 2};
  EXPECT_TRUE(title);
  EXPECT_EQ(grid.GetPartAt({40, 5}), Part::tgpNone);
  EXPECT_EQ(grid.GetPartAt({40, 23}), Part::tgpText);
}

// What a screen reader reads of the grid: one check button per icon, named by
// its title, in the icon's state; the current row selected, and focused while
// the grid has the focus; rows scrolled out of view marked as such.
TEST_F(TrayGridTest, AssistiveToolsReadEachRowsNameRoleAndState) {
  using A = TAccStateElement;
  // Room for three rows, so icons 3 and 4 are scrolled out of view.
  peer->clientSize = {250, 18 * 3};
  AddIcons(5);
  Icon(1).SetHidden(true);
  Icon(2).SetAutoHide(true);
  IAccessibleModel& model = *grid.AccessibleModel();
  // Children are numbered from 1: child n is Icon(n - 1), and child 6, past the five icons, has an
  // empty name and state.
  ASSERT_EQ(model.ChildCount(), 5);
  EXPECT_EQ(model.Role(kAccSelf), TAccRole::List);
  EXPECT_EQ(model.Name(1), Icon(0).GetTitle());
  EXPECT_EQ(model.Name(1), "tip");
  EXPECT_EQ(model.Name(6), "");

  const TAccState base{A::Focusable, A::Selectable};
  const struct {
    int child;
    TAccState state;
  } cases[] = {
      {1, TAccState{base} | TAccState{A::Selected}},
      {2, TAccState{base} | TAccState{A::Checked}},
      {3, TAccState{base} | TAccState{A::Mixed}},
      {4, TAccState{base} | TAccState{A::Offscreen}},
      {6, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.State(c.child).Bits(), c.state.Bits()) << "child " << c.child;
    if (c.child <= 5) {
      EXPECT_EQ(model.Role(c.child), TAccRole::CheckButton);
    }
  }
  // Until the peer reports focus, the grid itself counts as focused and no row carries Focused.
  EXPECT_EQ(model.FocusedChild(), kAccSelf);
  peer->focused = true;
  EXPECT_TRUE(model.State(1).Contains(A::Focused));
  EXPECT_EQ(model.FocusedChild(), 1);

  // Places on the screen, and back: the second row lies 18 pixels below the
  // client area's origin (100, 200).
  EXPECT_EQ(model.Location(2), (TRect{100, 218, 350, 235}));
  // Child 4 is off screen, so it has no location.
  EXPECT_FALSE(model.Location(4).has_value());
  EXPECT_EQ(model.ChildAt({150, 220}), 2);
  // Screen (50, 220) is left of the client area, so only the grid itself is there.
  EXPECT_EQ(model.ChildAt({50, 220}), kAccSelf);

  // Without a list there is nothing to read or do.
  grid.SetTrayIconList(nullptr);
  EXPECT_EQ(model.ChildCount(), 0);
  EXPECT_FALSE(model.DoDefaultAction(1));
  EXPECT_EQ(model.DefaultAction(1), "");
}

// The default action is the box's click: the same cycle, the same icon
// leaving the notification area, and the change reported.
TEST_F(TrayGridTest, TheRowsDefaultActionTogglesAsAClickOnItsBoxDoes) {
  AddIcons(2);
  Icon(1).SetAutoHide(true);
  IAccessibleModel& model = *grid.AccessibleModel();
  EXPECT_EQ(model.DefaultAction(1), kToggleActionName);

  peer->accEvents.clear();
  ASSERT_TRUE(model.DoDefaultAction(1));
  EXPECT_TRUE(Icon(0).IsHidden());
  EXPECT_NE(std::find(peer->accEvents.begin(), peer->accEvents.end(),
                      std::pair{TAccEvent::StateChange, 1}),
            peer->accEvents.end());
  EXPECT_TRUE(model.State(1).Contains(TAccStateElement::Checked));
  ASSERT_TRUE(model.DoDefaultAction(1));
  EXPECT_FALSE(Icon(0).IsHidden());

  // Hidden while inactive becomes hidden, as under the mouse.
  ASSERT_TRUE(model.DoDefaultAction(2));
  // Icon 1 hides while inactive, so its action gives the checked image, as a click on its partial
  // state does.
  EXPECT_EQ(TQvTrayGrid::CheckImage(Icon(1)), std::string(kCheckedImage));
  EXPECT_TRUE(Clicks().empty());
}

// Selection events go out on every row change; Focus events only while the peer has focus. Select
// takes a child number, so 3 is row 2 and 4 is past the icons.
TEST_F(TrayGridTest, SelectionFocusAndListChangesAreReported) {
  AddIcons(3);
  IAccessibleModel& model = *grid.AccessibleModel();
  peer->accEvents.clear();
  Key(vk::VK_DOWN);
  // Without the focus only the selection moves.
  EXPECT_EQ(peer->accEvents, (std::vector<std::pair<TAccEvent, int>>{{TAccEvent::Selection, 2}}));

  peer->focused = true;
  peer->accEvents.clear();
  ASSERT_TRUE(model.Select(3));
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(peer->accEvents, (std::vector<std::pair<TAccEvent, int>>{{TAccEvent::Selection, 3},
                                                                     {TAccEvent::Focus, 3}}));
  EXPECT_FALSE(model.Select(4));

  peer->accEvents.clear();
  // Adding an icon reports a Reorder on the grid itself.
  AddIcons(1);
  EXPECT_NE(std::find(peer->accEvents.begin(), peer->accEvents.end(),
                      std::pair{TAccEvent::Reorder, kAccSelf}),
            peer->accEvents.end());

  // The focused row is framed.
  fake::RecordingCanvas canvas;
  grid.Paint(canvas, {0, 0, 250, 180});
  std::vector<TRect> frames;
  for (const auto& call : canvas.calls) {
    if (call.op == "focus") frames.push_back(call.rect);
  }
  // The frame sits on the focused row 2, from the text band's edge at 40 to 250, and 17 pixels
  // high from 36.
  EXPECT_EQ(frames, (std::vector<TRect>{{40, 36, 250, 53}}));
}

}  // namespace
}  // namespace corvelle
