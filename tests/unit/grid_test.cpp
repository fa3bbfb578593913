#include "framework/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "tests/unit/fakes/fake_grid_peer.h"

namespace corvelle {
namespace {

// Rows of 20 pixels and a 1-pixel line: a step of 21. One fixed row, and room
// for four scrolling rows below it.
class DrawGridTest : public ::testing::Test {
 protected:
  TComponent root;
  TDrawGrid& grid = root.Create<TDrawGrid>("Grid");
  fake::FakeGridPeer* peer = nullptr;

  void SetUp() override {
    auto owned = std::make_unique<fake::FakeGridPeer>();
    peer = owned.get();
    peer->clientSize = {100, 21 * 5 + 10};
    grid.SetPeer(std::move(owned));
    grid.SetDefaultRowHeight(20);
    grid.SetColWidth(80);
    grid.SetRowCount(11);
  }
  void Key(std::uint16_t key) { grid.UserKeyDown(key, {}); }
};

TEST_F(DrawGridTest, CellsAndPointsFollowTheScrolledRows) {
  ASSERT_EQ(grid.VisibleRowCount(), 4);
  EXPECT_EQ(grid.CellRect(0, 0), (TRect{0, 0, 80, 20}));
  EXPECT_EQ(grid.CellRect(0, 1), (TRect{0, 21, 80, 41}));
  grid.SetTopRow(5);
  EXPECT_EQ(grid.CellRect(0, 0), (TRect{0, 0, 80, 20})) << "the fixed row stays";
  EXPECT_EQ(grid.CellRect(0, 1), TRect{}) << "scrolled away";
  EXPECT_EQ(grid.CellRect(0, 5), (TRect{0, 21, 80, 41}));
  EXPECT_EQ(grid.CellRect(1, 5), TRect{});

  const struct {
    int x, y, col, row;
  } cases[] = {{5, 5, 0, 0},     {5, 25, 0, 5},   {5, 41, 0, 5},      {80, 25, 0, 5},
               {81, 25, -1, -1}, {5, -1, -1, -1}, {5, 21 * 7, -1, -1}};
  for (const auto& c : cases) {
    int col = 0;
    int row = 0;
    grid.MouseToCell(c.x, c.y, col, row);
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  // Never beyond the last full page.
  grid.SetTopRow(100);
  EXPECT_EQ(grid.TopRow(), 7);
}

TEST_F(DrawGridTest, ScrollingKeepsTheTopRowWithinTheScrollingRows) {
  // Four scrolling rows fit; 10 of the 11 rows scroll, so the last full page
  // starts at row 7.
  using C = TScrollCode;
  const struct {
    const char* what;
    int rows, height, top;
    std::optional<C> code;
    int value;  // the thumb's position, or the wheel's notches
    int expectedTop;
    TGridScrollInfo expected;
  } cases[] = {
      {"no icons: one empty row", 0, 115, 1, C::scLineDown, 0, 1, {0, 4, 0}},
      {"fewer rows than fit", 3, 115, 1, C::scPageDown, 0, 1, {1, 4, 0}},
      {"a line down", 11, 115, 1, C::scLineDown, 0, 2, {9, 4, 1}},
      {"a line up at the first row", 11, 115, 1, C::scLineUp, 0, 1, {9, 4, 0}},
      {"a page down", 11, 115, 1, C::scPageDown, 0, 5, {9, 4, 4}},
      {"a page down stops at the last page", 11, 115, 5, C::scPageDown, 0, 7, {9, 4, 6}},
      {"a page up stops at the first row", 11, 115, 3, C::scPageUp, 0, 1, {9, 4, 0}},
      {"the thumb", 11, 115, 1, C::scPosition, 4, 5, {9, 4, 4}},
      {"the thumb beyond the end", 11, 115, 1, C::scPosition, 100, 7, {9, 4, 6}},
      {"the thumb before the start", 11, 115, 4, C::scPosition, -3, 1, {9, 4, 0}},
      {"no room for a whole row: one row a page", 11, 10, 1, C::scPageDown, 0, 2, {9, 1, 1}},
      {"the wheel up", 11, 115, 7, std::nullopt, 1, 4, {9, 4, 3}},
      {"the wheel down", 11, 115, 1, std::nullopt, -1, 4, {9, 4, 3}},
      {"the wheel far down", 11, 115, 1, std::nullopt, -5, 7, {9, 4, 6}},
  };
  for (const auto& c : cases) {
    peer->clientSize = {100, c.height};
    grid.SetRowCount(c.rows);
    grid.SetTopRow(c.top);
    if (c.code) {
      grid.Scroll(*c.code, c.value);
    } else {
      grid.WheelScroll(c.value);
    }
    EXPECT_EQ(grid.TopRow(), c.expectedTop) << c.what;
    const TGridScrollInfo info = grid.ScrollInfo();
    EXPECT_EQ(info, c.expected) << c.what << ": max " << info.max << " page " << info.page
                                << " position " << info.position;
    EXPECT_EQ(grid.BottomRow(), std::min(grid.RowCount() - 1, c.expectedTop + info.page - 1))
        << c.what;
  }
}

TEST_F(DrawGridTest, AGrownClientPullsTheLastPageDownIntoView) {
  grid.SetTopRow(7);
  ASSERT_EQ(grid.BottomRow(), 10);
  peer->clientSize = {100, 21 * 9};
  ASSERT_EQ(grid.VisibleRowCount(), 8);
  EXPECT_EQ(grid.TopRow(), 7) << "nothing moves before the grid is told";
  grid.ClientResized();
  EXPECT_EQ(grid.TopRow(), 3);
  EXPECT_EQ(grid.BottomRow(), 10);
  EXPECT_EQ(grid.ScrollInfo(), (TGridScrollInfo{9, 8, 2}));

  peer->clientSize = {100, 21 * 5 + 10};
  grid.ClientResized();
  EXPECT_EQ(grid.TopRow(), 3) << "a shrunk client keeps the top row";
  EXPECT_EQ(grid.BottomRow(), 6);
}

TEST_F(DrawGridTest, KeysMoveTheCurrentRowAndKeepItInView) {
  ASSERT_EQ(grid.Row(), 1);
  Key(vk::VK_UP);
  EXPECT_EQ(grid.Row(), 1) << "the fixed row is never current";
  Key(vk::VK_NEXT);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(grid.TopRow(), 2);
  Key(vk::VK_END);
  EXPECT_EQ(grid.Row(), 10);
  EXPECT_EQ(grid.TopRow(), 7);
  Key(vk::VK_DOWN);
  EXPECT_EQ(grid.Row(), 10);
  Key(vk::VK_HOME);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.TopRow(), 1);

  grid.SetRowCount(3);
  EXPECT_EQ(grid.Row(), 1);
  grid.SetRow(2);
  grid.SetRowCount(2);
  EXPECT_EQ(grid.Row(), 1) << "a current row beyond the end moves back";
}

TEST_F(DrawGridTest, ALeftPressSelectsAndTheDefaultDragTakesNoDrop) {
  grid.UserMouseDown(TMouseButton::mbRight, {}, 5, 50);
  EXPECT_EQ(grid.Row(), 1);
  grid.UserMouseDown(TMouseButton::mbLeft, {}, 5, 50);
  EXPECT_EQ(grid.Row(), 2);
  grid.UserMouseDown(TMouseButton::mbLeft, {}, 5, 5);
  EXPECT_EQ(grid.Row(), 2) << "a press on the fixed row";

  grid.BeginDrag();
  EXPECT_TRUE(peer->dragging);
  grid.UserMouseMove({}, 5, 70);
  grid.UserMouseUp(TMouseButton::mbLeft, {}, 5, 70);
  EXPECT_FALSE(grid.Dragging());
  EXPECT_FALSE(peer->dragging);
  EXPECT_EQ(grid.Row(), 2) << "the release went to the drag";
}

TEST_F(DrawGridTest, PaintFillsWhatNoRowCovers) {
  grid.SetRowCount(3);
  fake::RecordingCanvas canvas;
  grid.Paint(canvas, {0, 0, 100, 115});
  TSystemColor brush = TSystemColor::clWindow;
  std::vector<TRect> empty;
  for (const auto& call : canvas.calls) {
    if (call.op == "brush") brush = call.color;
    if (call.op == "fill" && brush == TSystemColor::clWindow) empty.push_back(call.rect);
  }
  // The row that is not current, the area right of the column, the area below.
  EXPECT_EQ(empty, (std::vector<TRect>{{0, 42, 80, 62}, {81, 0, 100, 115}, {0, 63, 81, 115}}));
}

}  // namespace
}  // namespace corvelle
