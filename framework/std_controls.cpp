/*
 * Holds the state of the plain controls: each setter ignores an unchanged value, mirrors a new one
 * to the peer and then runs the control's notification, while changes that come from an action or
 * from editing the item list update the state without it.
 */
#include "framework/std_controls.h"

namespace corvelle {

const TPropertyTable& TSpeedButton::Table() {
  static const TPropertyTable table(&TControl::Table(), {{"Down", TPropertyKind::Boolean},
                                                         {"GroupIndex", TPropertyKind::Integer}});
  return table;
}

// The state is stored before Click, so its handler reads the new Down.
void TSpeedButton::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Mirror(TChange::Down);
  Click();
}

void TSpeedButton::SetGlyph(TImageList* images, int index) {
  if (images == images_ && index == glyphIndex_) return;
  images_ = images;
  glyphIndex_ = index;
  Mirror(TChange::Glyph);
}

// Only a button with a group index toggles; a plain one clicks without changing Down.
void TSpeedButton::UserClick() {
  if (groupIndex_ != 0) {
    SetDown(!down_);
  } else {
    Click();
  }
}

void TSpeedButton::ActionChanged(TAction& action) {
  TControl::ActionChanged(action);
  if (groupIndex_ != 0 && action.Checked() != down_) {
    down_ = action.Checked();  // follows the action; no click
    Mirror(TChange::Down);
  }
}

const TPropertyTable& TCheckBox::Table() {
  static const TPropertyTable table(&TControl::Table(), {{"Checked", TPropertyKind::Boolean}});
  return table;
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Mirror(TChange::Checked);
  Click();
}

TComboBox::TComboBox() : items_(*this) {}

const TPropertyTable& TComboBox::Table() {
  static const TPropertyTable table(&TControl::Table(), {{"ItemIndex", TPropertyKind::Integer}});
  return table;
}

void TComboBox::SetItemIndex(int index) {
  // Any index outside -1..Count-1 becomes -1, so with 3 items SetItemIndex(5) clears the selection
  // and runs OnChange only if something was selected.
  if (index < -1 || index >= static_cast<int>(items_.Count())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Mirror(TChange::ItemIndex);
  if (OnChange) OnChange(*this);
}

void TComboBox::ItemsChanged() {
  // Changing the items is no choice of the user's: the selection only
  // follows, silently, when its entry is gone.
  if (itemIndex_ >= static_cast<int>(items_.Count())) itemIndex_ = -1;
  Mirror(TChange::Items);
}

}  // namespace corvelle
