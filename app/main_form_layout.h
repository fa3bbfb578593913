#pragma once
// The main window's design: where each control sits, on which parent, with
// which caption. Places and sizes are written in design units, pixels at
// 96 DPI, and reach the controls through DesignToPixels alone, so that
// laying the window out for another DPI changes that one function.

namespace corvelle {

class TfrmMain;
class TQvTrayGrid;
class TTabSheet;

inline constexpr int DesignDpi = 96;

// The window is laid out at the design's DPI, so a unit is a pixel.
constexpr int DesignToPixels(int units) { return units * DesignDpi / DesignDpi; }

// The window's first place and its size, which the user cannot change in
// width.
inline constexpr int MainFormLeft = 100;
inline constexpr int MainFormTop = 75;
inline constexpr int MainFormWidth = 330;
inline constexpr int MainFormHeight = 470;
// The grid's border, which its single column leaves free.
inline constexpr int GridFrame = 4;

// Gives the window and its controls their places, captions and links.
// Handlers, ranges and the running state are not touched.
void LayOutMainForm(TfrmMain& form);

// The grid fills the list page above its button; it is made later than the
// other controls, with the window.
void PlaceTrayGrid(TQvTrayGrid& grid, TTabSheet& page);

}  // namespace corvelle
