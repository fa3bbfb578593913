/*
 * Turns the modifier keys and mouse buttons into the framework's TShiftState: the keyboard form
 * reads Shift, Ctrl and Alt from GetKeyState, and the mouse form takes the MK_ flags of a
 * message's wParam, adding Alt from GetKeyState.
 */
#include "framework/win32/shift_state.h"

namespace corvelle::win32 {

TShiftState CurrentShiftState() {
  TShiftState shift;
  // GetKeyState sets the high bit of its SHORT for a key that is down, so "down" shows as a
  // negative value.
  if (::GetKeyState(VK_SHIFT) < 0) shift.Include(TShiftStateElement::ssShift);
  if (::GetKeyState(VK_CONTROL) < 0) shift.Include(TShiftStateElement::ssCtrl);
  if (::GetKeyState(VK_MENU) < 0) shift.Include(TShiftStateElement::ssAlt);
  return shift;
}

TShiftState MouseShiftState(WPARAM keys) {
  TShiftState shift;
  if ((keys & MK_SHIFT) != 0) shift.Include(TShiftStateElement::ssShift);
  if ((keys & MK_CONTROL) != 0) shift.Include(TShiftStateElement::ssCtrl);
  if (::GetKeyState(VK_MENU) < 0) shift.Include(TShiftStateElement::ssAlt);
  if ((keys & MK_LBUTTON) != 0) shift.Include(TShiftStateElement::ssLeft);
  if ((keys & MK_RBUTTON) != 0) shift.Include(TShiftStateElement::ssRight);
  if ((keys & MK_MBUTTON) != 0) shift.Include(TShiftStateElement::ssMiddle);
  return shift;
}

}  // namespace corvelle::win32
