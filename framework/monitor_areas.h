#pragma once
// Where things open on a desktop of several monitors: the monitor nearest a
// point or a rectangle, a popup menu's anchor inside that monitor's work
// area, and a window moved back onto a monitor once it lies on none (its
// monitor unplugged). Coordinates are the desktop's: monitors left of or
// above the primary one are negative.

#include <vector>

#include "framework/geometry.h"
#include "platform/windows.h"

namespace corvelle {

// The monitor that holds `point`, else the nearest one (by the distance to
// its edges), as MonitorFromPoint(MONITOR_DEFAULTTONEAREST) answers; none
// when the list is empty.
const MonitorArea* MonitorNearest(const std::vector<MonitorArea>& monitors, TPoint point);
// The monitor that `rect` overlaps most, else the nearest one.
const MonitorArea* MonitorNearest(const std::vector<MonitorArea>& monitors, const TRect& rect);

// Where a popup menu asked for at `at` opens, and which of its corners sits
// there. A point inside a work area stays as it is; one outside (on a
// taskbar, on no monitor) moves to the nearest edge of the nearest
// monitor's work area, and the menu grows away from that edge, so that it
// opens above a bottom taskbar, left of a right one. Without monitors the
// point stays.
struct TMenuPlacement {
  TPoint at;
  bool alignRight = false;   // the menu's right edge at `at.x`
  bool alignBottom = false;  // the menu's bottom edge at `at.y`
  bool operator==(const TMenuPlacement&) const = default;
};
TMenuPlacement PlaceMenu(const std::vector<MonitorArea>& monitors, TPoint at);

// `bounds` when it overlaps some monitor; otherwise the same size (no larger
// than the work area) moved into the nearest monitor's work area, as near
// to where it was as it fits. Without monitors `bounds` stays.
TRect KeepOnAMonitor(const std::vector<MonitorArea>& monitors, const TRect& bounds);

}  // namespace corvelle
