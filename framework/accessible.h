#pragma once
// What a control that draws its own items tells an assistive tool (a screen
// reader): its items as children, each with a name, a role, a state, a
// default action, and a place on the screen. The control keeps the model;
// its real window answers the system's questions from it and reports the
// events below as they happen.

#include <cstdint>
#include <optional>
#include <string>

#include "framework/geometry.h"
#include "framework/sets.h"

namespace corvelle {

enum class TAccRole : std::uint8_t { List, CheckButton, MenuPopup, MenuItem, Separator, Link };

enum class TAccStateElement : std::uint8_t {
  Checked,
  Mixed,
  Selected,
  Focused,
  Focusable,
  Selectable,
  Unavailable,
  Offscreen,
  Linked,
};
using TAccState = TSet<TAccStateElement>;

// What changed, for the system's event of the same kind: the focus moved to
// a child, the selection moved, a child's state or name changed, or the
// children were added, removed or reordered (reported on the control).
enum class TAccEvent : std::uint8_t { Focus, Selection, StateChange, NameChange, Reorder };

// Children are numbered from 1 in the order they are shown; 0 stands for the
// control itself. A child number past the last one is no child: its queries
// answer empty and its action does nothing.
inline constexpr int kAccSelf = 0;

class IAccessibleModel {
 public:
  virtual ~IAccessibleModel() = default;
  virtual int ChildCount() = 0;
  // The text as shown; empty for the control itself lets the system name it.
  virtual std::string Name(int child) = 0;
  virtual TAccRole Role(int child) = 0;
  virtual TAccState State(int child) = 0;
  // The default action's name; empty when the child has none.
  virtual std::string DefaultAction(int child) = 0;
  // Does the default action exactly as the user's click would; false when
  // the child has none or is gone.
  virtual bool DoDefaultAction(int child) = 0;
  // The child's rectangle on the screen; none when it is not on view.
  virtual std::optional<TRect> Location(int child) = 0;
  // The child at a screen point; kAccSelf when none.
  virtual int ChildAt(TPoint screen) = 0;
  // The child that has the keyboard focus; kAccSelf when none.
  virtual int FocusedChild() = 0;
  // Moves the selection and the focus to `child`; false when it cannot.
  virtual bool Select(int child) = 0;
};

}  // namespace corvelle
