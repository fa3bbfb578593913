#pragma once
// TTrayGridTitleTip: the tip that shows a captured icon's whole title where
// the grid's text band is too narrow for it. It shows a second after the
// pointer came to a row, below the pointer, and only while the grid's form is
// the active window; once shown it stays while the pointer is over the grid
// and goes a second after the pointer has left it.

#include <cstdint>

#include "framework/hint_window.h"
#include "framework/timer.h"
#include "platform/timers.h"

namespace corvelle {

class TQvTrayGrid;

inline constexpr std::uint32_t kHintTimerInterval = 1000;

class TTrayGridTitleTip {
 public:
  // Its timers and window are components of `grid`, which frees them before
  // this object goes (they call back into it).
  TTrayGridTitleTip(TQvTrayGrid& grid, ITimers& timers);
  TTrayGridTitleTip(const TTrayGridTitleTip&) = delete;
  TTrayGridTitleTip& operator=(const TTrayGridTitleTip&) = delete;

  // The pointer moved over the grid, on `row` (-1 on none): a row other than
  // the tip's takes the tip away and starts the count for the new one.
  void PointerOnRow(int row);

  const THintWindow& Window() const { return *window_; }
  // The row whose title the tip last looked at; -1 before the first.
  int Row() const { return row_; }
  TTimer& ShowTimer() { return *showTimer_; }
  TTimer& HideTimer() { return *hideTimer_; }

 private:
  void ShowTimerFired();
  void HideTimerFired();

  TQvTrayGrid& grid_;
  TTimer* showTimer_;
  TTimer* hideTimer_;
  THintWindow* window_;
  int row_ = -1;
};

}  // namespace corvelle
