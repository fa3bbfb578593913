/*
 * Shows an icon's tip text in a hint window when it does not fit the row's text band, driven by
 * two one-second timers that the grid owns. PointerOnRow drops the hint and restarts the show
 * timer whenever the pointer reaches a new row. When the show timer fires, it rereads the pointer
 * through the grid's peer and shows the hint only over an overflowing text band. The hide timer
 * keeps the hint while the pointer is inside the grid's window; otherwise it drops the hint and
 * re-arms the show timer.
 */
#include "ui/tray_grid_title_tip.h"

#include <optional>
#include <string>

#include "ui/tray_grid.h"

namespace corvelle {
namespace {

bool Contains(const TRect& rect, TPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

}  // namespace

TTrayGridTitleTip::TTrayGridTitleTip(TQvTrayGrid& grid, ITimers& timers)
    : grid_(grid),
      showTimer_(&grid.Create<TTimer>("", timers, kHintTimerInterval, false)),
      hideTimer_(&grid.Create<TTimer>("", timers, kHintTimerInterval, false)),
      window_(&grid.Create<THintWindow>("")) {
  showTimer_->SetOnTimer([this] { ShowTimerFired(); });
  hideTimer_->SetOnTimer([this] { HideTimerFired(); });
}

void TTrayGridTitleTip::PointerOnRow(int row) {
  // Moving within the tip's own row leaves the hint and the timers as they are.
  if (row == row_) return;
  showTimer_->SetEnabled(true);
  window_->ReleaseHandle();
}

void TTrayGridTitleTip::ShowTimerFired() {
  // The timer is stopped first, so each early return below leaves it idle until PointerOnRow or
  // HideTimerFired enables it again.
  showTimer_->SetEnabled(false);
  IGridPeer* peer = grid_.GridPeer();
  if (peer == nullptr || !peer->FormActive()) return;
  const std::optional<TPoint> cursor = peer->CursorPos();
  if (!cursor) return;
  const TPoint at = peer->ScreenToClient(*cursor);
  const int row = grid_.RowAt(at);
  TQvOwnedTrayIcon* icon = grid_.IconAt(row);
  if (icon == nullptr) return;
  const std::string tip = icon->Tip;
  const TRect band = grid_.GetPartRect(row, TTrayGridPart::tgpText);
  // row_ is recorded only after this check, so it names a row whose text band the pointer was on.
  if (!Contains(band, at)) return;
  row_ = row;
  const int width = peer->TextWidth(tip);
  // Text that fits shows no tip. Because row_ already holds this row, moving within it does not
  // restart the count.
  if (width <= band.Width()) return;
  const TPoint corner = peer->ClientToScreen({band.left, band.top});
  // The text width plus 10 scaled pixels is passed to CalcHintRect. Only the size of the result is
  // kept, and it is placed at the band's top-left corner.
  TRect rect = window_->CalcHintRect(corner.x + width + grid_.Px(10), tip);
  rect = {corner.x, corner.y, corner.x + rect.Width(), corner.y + rect.Height()};
  hideTimer_->SetEnabled(true);
  // When the pointer can be read, the hint drops below it by the row height plus 3 scaled pixels.
  // For example, a pointer at y=400 with row height 17 at 96 DPI puts the top at 420.
  if (const std::optional<TPoint> now = peer->CursorPos()) {
    const int height = rect.Height();
    rect.top = now->y + grid_.DefaultRowHeight() + grid_.Px(3);
    rect.bottom = rect.top + height;
  }
  window_->ActivateHint(rect, tip);
}

void TTrayGridTitleTip::HideTimerFired() {
  IGridPeer* peer = grid_.GridPeer();
  if (peer != nullptr && peer->FormActive()) {
    const std::optional<TPoint> cursor = peer->CursorPos();
    // While the form is active and the pointer lies inside the grid's window rectangle, the hint
    // stays and the hide timer keeps running.
    if (cursor && Contains(peer->WindowRect(), *cursor)) return;
  }
  // Otherwise the hint goes, and the show timer starts counting again for wherever the pointer now
  // is.
  showTimer_->SetEnabled(true);
  hideTimer_->SetEnabled(false);
  window_->ReleaseHandle();
}

}  // namespace corvelle
