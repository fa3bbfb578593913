#include "framework/grid.h"

#include <gtest/gtest.h>

#include <memory>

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
