/*
 * Integer points and rectangles; Width and Height are plain differences, so an inverted rectangle
 * has a negative size.
 */
#pragma once

namespace corvelle {

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TRect&) const = default;
};

}  // namespace corvelle
