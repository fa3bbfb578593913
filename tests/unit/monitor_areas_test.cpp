/*
 * Checks two placement rules against two monitor areas, each a full rectangle and a work area
 * without its taskbar. PlaceMenu moves a point into the work area of a monitor and reports flags
 * for the sides the menu must align to. KeepOnAMonitor leaves a window that touches any monitor
 * alone and moves one that touches none into the nearest work area. The last test sends a popup
 * through a recording peer to show that TPopupMenu uses the placed point.
 */
#include "framework/monitor_areas.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/forms.h"
#include "framework/menus.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

// The primary monitor with its taskbar at the bottom, and a second one left
// of it with its own taskbar at the bottom.
const std::vector<MonitorArea> kTwoMonitors{
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
    {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}},
};

TEST(MonitorAreasTest, AMenuOpensInsideTheWorkAreaOfItsMonitor) {
  struct Case {
    const char* name;
    TPoint at;
    TMenuPlacement placed;
  };
  // On the primary's taskbar, y 1060 lies below the work area's bottom of 1040, so the point
  // becomes y 1040 and the third field, the bottom flag, is set.
  const Case cases[] = {
      {"inside the primary", {100, 100}, {{100, 100}}},
      {"on the primary's taskbar", {1850, 1060}, {{1850, 1040}, false, true}},
      {"inside the left monitor", {-500, 300}, {{-500, 300}}},
      {"on the left monitor's taskbar", {-10, 1000}, {{-10, 984}, false, true}},
      {"right of every monitor", {2500, 500}, {{1920, 500}, true, false}},
      {"above the left monitor", {-600, -50}, {{-600, 0}}},
      {"below and left of all", {-3000, 2000}, {{-1280, 984}, false, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceMenu(kTwoMonitors, c.at), c.placed) << c.name;
  }
  // With no monitor areas, the point passes through unchanged and no flag is set.
  EXPECT_EQ(PlaceMenu({}, {-5, 7}), (TMenuPlacement{{-5, 7}}));
}

TEST(MonitorAreasTest, AWindowOnNoMonitorComesBackOnTheNearest) {
  struct Case {
    const char* name;
    TRect bounds;
    TRect kept;
  };
  // Left of the left monitor, the left edge -2500 moves to its work area's -1280 and the width of
  // 330 is kept, giving -950. A window too large for any work area is made to fill the primary's.
  const Case cases[] = {
      {"on the left monitor", {-900, 100, -570, 570}, {-900, 100, -570, 570}},
      {"across both", {-100, 100, 230, 570}, {-100, 100, 230, 570}},
      {"a sliver on the primary", {1900, 100, 2230, 570}, {1900, 100, 2230, 570}},
      {"on an unplugged monitor left of the left one",
       {-2500, 100, -2170, 570},
       {-1280, 100, -950, 570}},
      {"on an unplugged monitor below", {500, 3000, 830, 3470}, {500, 570, 830, 1040}},
      {"larger than the work area", {3000, -2000, 5500, 0}, {0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepOnAMonitor(kTwoMonitors, c.bounds), c.kept) << c.name;
  }
  // With no monitor areas, the bounds come back as they were.
  EXPECT_EQ(KeepOnAMonitor({}, {-2500, 100, -2170, 570}), (TRect{-2500, 100, -2170, 570}));
}

class PlacementPeer final : public IMenuPeer {
 public:
  explicit PlacementPeer(std::vector<TPoint>& popups) : popups_(popups) {}
  // Records the point the menu hands to its peer, so the test sees the placed position, not the
  // asked one.
  void Popup(int x, int y) override { popups_.push_back({x, y}); }

 private:
  std::vector<TPoint>& popups_;
};

TEST(MonitorAreasTest, APopupMenuAskedForOnTheTaskbarOpensAboveIt) {
  fake::FakePlatform fake;
  fake.windows.monitors = kTwoMonitors;
  TApplication application(fake.platform);
  TPopupMenu& menu = application.Create<TPopupMenu>("ppmnTray");
  std::vector<TPoint> popups;
  menu.SetPeer(std::make_unique<PlacementPeer>(popups));

  // This point is on the left monitor's taskbar: y 1000 is clamped to that work area's bottom of
  // 984.
  menu.Popup(-10, 1000);
  EXPECT_EQ(popups, (std::vector<TPoint>{{-10, 984}}));
  EXPECT_TRUE(menu.Placement().alignBottom);
  menu.Popup(-500, 300);
  EXPECT_EQ(popups.back(), (TPoint{-500, 300}));
  EXPECT_FALSE(menu.Placement().alignBottom);
}

}  // namespace
}  // namespace corvelle
