#pragma once
// Sizes written for 96 DPI, the design's, and their pixels at another DPI.

namespace corvelle {

inline constexpr int DesignDpi = 96;

// `units` at 96 DPI in pixels at `dpi`, rounded to the nearest pixel (half a
// pixel away from zero) as MulDiv rounds. A DPI of 0 or less, which no
// window has, counts as the design's.
constexpr int ScaleForDpi(int units, int dpi) {
  if (dpi <= 0) dpi = DesignDpi;
  const long long scaled = static_cast<long long>(units) * dpi;
  const long long rounded =
      scaled >= 0 ? (scaled + DesignDpi / 2) / DesignDpi : -((-scaled + DesignDpi / 2) / DesignDpi);
  return static_cast<int>(rounded);
}

}  // namespace corvelle
