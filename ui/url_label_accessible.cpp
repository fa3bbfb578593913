/*
 * Answers assistive tools for a link label with no children. Only the label itself has a name,
 * state and action. Its action calls MouseUp as an unmodified left release at (0, 0), so the
 * address opens exactly as on a click.
 */
#include "ui/url_label_accessible.h"

#include "ui/url_label.h"

namespace corvelle {

std::string TUrlLabelAccessible::Name(int child) {
  return child == kAccSelf ? label_.Caption() : std::string{};
}

TAccState TUrlLabelAccessible::State(int child) {
  if (child != kAccSelf) return {};
  return {TAccStateElement::Focusable, TAccStateElement::Linked};
}

std::string TUrlLabelAccessible::DefaultAction(int child) {
  return child == kAccSelf ? kJumpActionName : std::string{};
}

bool TUrlLabelAccessible::DoDefaultAction(int child) {
  if (child != kAccSelf) return false;
  label_.MouseUp(TMouseButton::mbLeft, {}, 0, 0);
  return true;
}

}  // namespace corvelle
