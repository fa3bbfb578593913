#pragma once
// TQvTrayGrid: the owner-drawn list of captured icons on the main window, one
// row per icon of a TQvOwnedTrayIconListEx in the list's order. Each row has a
// three-state check box (shown, hidden, hidden while inactive), the icon and
// its title. Through it the user changes an icon's state, passes clicks to the
// program that owns the icon, reorders icons by drag and drop or Ctrl+Up /
// Ctrl+Down, reads titles that do not fit, and opens the icon-command menu.
//
// How the main window uses it: create it with the form as owner and the list
// (`owner.Create<TQvTrayGrid>("TrayGrid", platform, &list)`), make it a child
// of the page, set Title to "Name" and PopupMenu to the icon-command menu,
// keep ColWidth at the client width on every resize, call UpdateRowCount when
// an icon is added or removed and RedrawRow(FixedRows() + index) when one
// changes, and SetTrayIconList(nullptr) before the list is destroyed.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/dpi.h"
#include "framework/grid.h"
#include "framework/hint_window.h"
#include "framework/timer.h"
#include "platform/platform.h"
#include "tray/owned_tray_icon_list.h"
#include "ui/tray_grid_accessible.h"
#include "ui/tray_grid_title_tip.h"

namespace corvelle {

// The bands of a row, as hit testing divides it.
enum class TTrayGridPart : std::uint8_t { tgpNone = 0, tgpCheck = 1, tgpIcon = 2, tgpText = 3 };

// The check images, by state: bitmap resources of 16x16 pixels.
inline constexpr char kUncheckedImage[] = "UNCHECKED_ITM";
inline constexpr char kCheckedImage[] = "CHECKED_ITM";
inline constexpr char kPartialImage[] = "PARTIAL_ITM";

// The dragged icon, by identity: the drop looks it up again, since the list
// may have changed while the pointer moved.
class TQvTGDragObject : public TDragControlObject {
 public:
  TQvTGDragObject(TControl& control, std::string exeName, std::uint32_t iconID)
      : TDragControlObject(control), ExeName(std::move(exeName)), IconID(iconID) {}
  std::string ExeName;
  std::uint32_t IconID;
};

inline constexpr int kTrayGridColWidth = 250;
inline constexpr int kTrayGridRowHeight = 17;

class TQvTrayGrid : public TDrawGrid {
 public:
  explicit TQvTrayGrid(Platform& platform, TQvOwnedTrayIconList* list = nullptr);
  ~TQvTrayGrid() override;
  std::string_view ClassName() const override { return "TQvTrayGrid"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string text);
  TQvOwnedTrayIconList* TrayIconList() const { return list_; }
  void SetTrayIconList(TQvOwnedTrayIconList* list);

  void UpdateRowCount();
  // Repaints a row whose icon changed and tells assistive tools.
  void RedrawRow(int row);
  // What a click on a row's box does (ToggleIcon), and a Shift+click (hidden
  // while inactive).
  void ToggleRow(int row);
  void AutoHideRow(int row);
  IAccessibleModel* AccessibleModel() override { return &accessible_; }
  // The DPI the rows are laid out for: their height, bands and images are
  // the design's, at 96 DPI, scaled to it.
  int Dpi() const { return dpi_; }
  void SetDpi(int dpi);
  TRect GetPartRect(int row, TTrayGridPart part);
  TTrayGridPart GetPartAt(TPoint point);

  // The icon of a row that shows one; null elsewhere.
  TQvOwnedTrayIcon* IconAt(int row) const;
  // The tip window and its row, for those who watch it.
  const THintWindow& HintWindow() const { return titleTip_->Window(); }
  int HintRow() const { return titleTip_->Row(); }
  int DragStartY() const { return dragStartY_; }
  // While an icon is dragged: the row where it would land, marked at its top
  // edge (a move up) or its bottom edge (`DropBelow`, a move down); -1 while
  // nothing is dragged or it would stay where it is.
  int DropRow() const { return dropRow_; }
  bool DropBelow() const { return dropBelow_; }
  TTimer& ShowHintTimer() { return titleTip_->ShowTimer(); }
  TTimer& HideHintTimer() { return titleTip_->HideTimer(); }

  void KeyDown(std::uint16_t& key, TShiftState shift) override;

  // Hide-while-inactive becomes hidden, hidden becomes shown, shown hidden.
  static void ToggleIcon(TQvOwnedTrayIcon& icon);
  static const char* CheckImage(const TQvOwnedTrayIcon& icon);

 protected:
  void DrawCell(ICanvas& canvas, int col, int row, const TRect& rect,
                TGridDrawState state) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void DoStartDrag(std::unique_ptr<TDragObject>& dragObject) override;
  void DragOver(TDragObject& source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TDragObject& source, int x, int y) override;
  void DoEndDrag(bool dropped) override;
  bool WMContextMenu(TContextMenuMessage& message) override;

 private:
  // The tip measures rows and reads the pointer through the grid's peer.
  friend class TTrayGridTitleTip;
  // The model maps rows and points as the grid does.
  friend class TTrayGridAccessible;

  bool IsIconRow(int row) const;
  int RowAt(TPoint point);
  // The pointer in client coordinates: where the peer reads it, else where
  // the mouse was last reported.
  std::optional<TPoint> CursorInClient();
  TPoint ToScreen(TPoint point);
  TPoint ToClient(TPoint point);
  void DrawIconRow(ICanvas& canvas, int row, const TRect& rect, TGridDrawState state);
  // The dragged icon's index in the list, looked up by identity; -1 when it
  // has gone.
  int IndexOfDragged(const TQvTGDragObject& dragged) const;
  // The index at which a drop at (x, y) puts the dragged icon.
  int LandingIndex(int x, int y);
  void ShowDropMark(int row, bool below);

  int Px(int units) const { return ScaleForDpi(units, dpi_); }

  std::string title_;
  int dpi_ = DesignDpi;
  TQvOwnedTrayIconList* list_ = nullptr;
  int dropRow_ = -1;
  bool dropBelow_ = false;
  std::unique_ptr<TTrayGridTitleTip> titleTip_;
  int dragStartY_ = -1;
  std::optional<TPoint> lastMouse_;
  TTrayGridAccessible accessible_{*this};
};

}  // namespace corvelle
