#pragma once
// The main window's design: where each control sits, on which parent, with
// which caption. Places and sizes are written in design units, pixels at
// 96 DPI, and reach the controls through DesignToPixels at the window's DPI.
// The window may grow taller than its design: the page control, the list
// and the bottom strip follow its client area's height.

#include "framework/dpi.h"
#include "framework/geometry.h"

namespace corvelle {

class TfrmMain;
class TQvTrayGrid;
class TTabSheet;

constexpr int DesignToPixels(int units, int dpi = DesignDpi) { return ScaleForDpi(units, dpi); }

// The window's first place and its size, which is also its smallest: the
// user can make it taller, never narrower or wider.
inline constexpr int MainFormLeft = 100;
inline constexpr int MainFormTop = 75;
inline constexpr int MainFormWidth = 330;
inline constexpr int MainFormHeight = 470;
// The client area of the design's window, which its frame and caption
// leave: what the window's own report replaces once there is one.
inline constexpr int MainFormClientWidth = 322;
inline constexpr int MainFormClientHeight = 443;
// The grid's border, which its single column leaves free, and its vertical
// scroll bar, which the column leaves free as well.
inline constexpr int GridFrame = 4;
inline constexpr int GridScrollBar = 17;

// Gives the window and its controls their captions and links and places
// them for the window's DPI. Handlers, ranges and the running state are not
// touched.
void LayOutMainForm(TfrmMain& form);

// Places every control for the window's DPI and its client area's size: on
// creation, when the window is sized and when its DPI changes.
void ArrangeMainForm(TfrmMain& form);

// The grid fills the list page above its button; it is made later than the
// other controls, with the window.
void PlaceTrayGrid(TQvTrayGrid& grid, TTabSheet& page);

// The smallest and the largest size the user may give the window at `dpi`
// on a screen `screenHeight` pixels high.
TPoint MainFormMinSize(int dpi);
TPoint MainFormMaxSize(int dpi, int screenHeight);

// Where a stored place puts the window at `dpi`: its left and top as they
// are, its width the design's, its height no less than the design's.
TRect MainFormPlace(const TRect& stored, int dpi);

}  // namespace corvelle
