#include "framework/monitor_areas.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace corvelle {
namespace {

TRect ToRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Squared distance between a rectangle and a point or another rectangle; 0
// when they touch or overlap. 64 bits: desktops span tens of thousands.
std::int64_t Gap(int low, int high, int from, int to) {
  if (to <= low) return low - to;
  if (from >= high) return from - high;
  return 0;
}

std::int64_t Distance(const TRect& area, const TRect& rect) {
  const std::int64_t dx = Gap(area.left, area.right, rect.left, rect.right);
  const std::int64_t dy = Gap(area.top, area.bottom, rect.top, rect.bottom);
  return dx * dx + dy * dy;
}

std::int64_t Overlap(const TRect& a, const TRect& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Moves [from, from + size) into [low, high), the low end winning where it
// does not fit.
int Clamp(int from, int size, int low, int high) {
  return std::max(low, std::min(from, high - size));
}

}  // namespace

const MonitorArea* MonitorNearest(const std::vector<MonitorArea>& monitors, const TRect& rect) {
  const MonitorArea* best = nullptr;
  std::int64_t bestOverlap = 0;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (const MonitorArea& monitor : monitors) {
    const TRect area = ToRect(monitor.bounds);
    const std::int64_t overlap = Overlap(area, rect);
    const std::int64_t distance = overlap > 0 ? 0 : Distance(area, rect);
    if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
      best = &monitor;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  return best;
}

const MonitorArea* MonitorNearest(const std::vector<MonitorArea>& monitors, TPoint point) {
  // A point is the pixel at it: a rectangle of one.
  return MonitorNearest(monitors, TRect{point.x, point.y, point.x + 1, point.y + 1});
}

TMenuPlacement PlaceMenu(const std::vector<MonitorArea>& monitors, TPoint at) {
  TMenuPlacement placement{at};
  const MonitorArea* monitor = MonitorNearest(monitors, at);
  if (monitor == nullptr) return placement;
  const TRect work = ToRect(monitor->workArea);
  if (at.x < work.left) placement.at.x = work.left;
  if (at.y < work.top) placement.at.y = work.top;
  // Right and bottom lie outside the area: a menu whose right or bottom
  // edge sits there ends on the area's last pixel.
  if (at.x >= work.right) {
    placement.at.x = work.right;
    placement.alignRight = true;
  }
  if (at.y >= work.bottom) {
    placement.at.y = work.bottom;
    placement.alignBottom = true;
  }
  return placement;
}

TRect KeepOnAMonitor(const std::vector<MonitorArea>& monitors, const TRect& bounds) {
  const bool onOne = std::any_of(monitors.begin(), monitors.end(), [&](const MonitorArea& m) {
    return Overlap(ToRect(m.bounds), bounds) > 0;
  });
  const MonitorArea* monitor = MonitorNearest(monitors, bounds);
  if (onOne || monitor == nullptr) return bounds;
  const TRect work = ToRect(monitor->workArea);
  const int width = std::min(bounds.Width(), work.Width());
  const int height = std::min(bounds.Height(), work.Height());
  const int left = Clamp(bounds.left, width, work.left, work.right);
  const int top = Clamp(bounds.top, height, work.top, work.bottom);
  return {left, top, left + width, top + height};
}

}  // namespace corvelle
