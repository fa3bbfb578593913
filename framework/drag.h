#pragma once
// Drag and drop inside the framework: what is being dragged travels as a
// drag object that the source makes when the drag starts and that the target
// is shown while the pointer moves over it and when it is dropped there.

#include "framework/control.h"

namespace corvelle {

class TDragObject {
 public:
  virtual ~TDragObject() = default;
};

// The default drag object: the control that started the drag.
class TDragControlObject : public TDragObject {
 public:
  explicit TDragControlObject(TControl& control) : Control(control) {}
  TControl& Control;
};

enum class TDragState : std::uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

}  // namespace corvelle
