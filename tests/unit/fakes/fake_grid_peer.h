#pragma once
// A grid's peer and a canvas that record what the grid asked of them, with
// simple metrics: every character is `charWidth` pixels wide and the client
// area's (0, 0) lies at `origin` on the screen.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/canvas.h"
#include "framework/grid.h"

namespace corvelle::fake {

struct CanvasCall {
  std::string op{};  // "brush", "font", "fill", "and", "icon", "text" or "focus"
  TRect rect{};
  std::string text{};  // bitmap name or text
  TPoint at{};
  TSystemColor color = TSystemColor::clWindow;
  IconHandle icon = 0;
};

class RecordingCanvas final : public ICanvas {
 public:
  std::vector<CanvasCall> calls;
  int charWidth = 6;
  // Counts calls only, for benchmarks.
  bool countOnly = false;
  std::size_t count = 0;

  void SetBrushColor(TSystemColor color) override { Add({.op = "brush", .color = color}); }
  void SetFontColor(TSystemColor color) override { Add({.op = "font", .color = color}); }
  void FillRect(const TRect& rect) override { Add({.op = "fill", .rect = rect}); }
  void DrawBitmapAnd(std::string_view name, const TRect& rect) override {
    Add({.op = "and", .rect = rect, .text = std::string(name)});
  }
  void DrawIcon(IconHandle icon, const TRect& rect) override {
    Add({.op = "icon", .rect = rect, .icon = icon});
  }
  void DrawFocusRect(const TRect& rect) override { Add({.op = "focus", .rect = rect}); }
  void TextRect(const TRect& clip, int x, int y, std::string_view text) override {
    Add({.op = "text", .rect = clip, .text = std::string(text), .at = {x, y}});
  }
  int TextWidth(std::string_view text) override {
    return static_cast<int>(text.size()) * charWidth;
  }

 private:
  void Add(CanvasCall call) {
    ++count;
    if (!countOnly) calls.push_back(std::move(call));
  }
};

class FakeGridPeer final : public IControlPeer, public IGridPeer {
 public:
  TPoint clientSize{250, 180};
  TPoint origin{100, 200};
  std::optional<TPoint> cursor;  // on the screen
  bool formActive = true;
  int charWidth = 6;

  std::vector<TRect> invalidated;
  int repaints = 0;
  std::vector<TChange> changes;
  bool dragging = false;

  WindowHandle Handle() const override { return 0x50100; }
  void Changed(TChange what) override { changes.push_back(what); }

  TPoint ClientSize() override { return clientSize; }
  void InvalidateRect(const TRect& rect) override { invalidated.push_back(rect); }
  void Repaint() override { ++repaints; }
  int TextWidth(std::string_view text) override {
    return static_cast<int>(text.size()) * charWidth;
  }
  TPoint ClientToScreen(TPoint point) override { return {point.x + origin.x, point.y + origin.y}; }
  TPoint ScreenToClient(TPoint point) override { return {point.x - origin.x, point.y - origin.y}; }
  std::optional<TPoint> CursorPos() override { return cursor; }
  TRect WindowRect() override {
    return {origin.x, origin.y, origin.x + clientSize.x, origin.y + clientSize.y};
  }
  bool FormActive() override { return formActive; }
  void DragFeedback(bool isDragging, bool) override { dragging = isDragging; }
  bool focused = false;
  std::vector<std::pair<TAccEvent, int>> accEvents;
  bool Focused() override { return focused; }
  void AccessibleEvent(TAccEvent event, int child) override {
    accEvents.emplace_back(event, child);
  }

  // Puts the pointer at a client point.
  void PointAt(TPoint client) { cursor = ClientToScreen(client); }
};

}  // namespace corvelle::fake
