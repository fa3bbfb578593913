#pragma once
// The framework's plain controls: label, group box, button, speed button,
// check box and drop-down list.

#include <cstdint>
#include <string>

#include "framework/control.h"
#include "framework/image_list.h"
#include "framework/string_list.h"

namespace corvelle {

class TLabel : public TControl {
 public:
  std::string_view ClassName() const override { return "TLabel"; }
};

class TGroupBox : public TControl {
 public:
  std::string_view ClassName() const override { return "TGroupBox"; }
};

class TButton : public TControl {
 public:
  std::string_view ClassName() const override { return "TButton"; }
};

// A flat button; with a GroupIndex other than 0 it toggles its Down state.
class TSpeedButton : public TControl {
 public:
  std::string_view ClassName() const override { return "TSpeedButton"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int groupIndex) { groupIndex_ = groupIndex; }
  bool Down() const { return down_; }
  // A different state runs Click, as the user's toggle would.
  void SetDown(bool down);
  // The image shown: one image of a list, or none (index -1).
  TImageList* Images() const { return images_; }
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyph(TImageList* images, int index);

  // The user pressed the button: a toggle button changes its state first.
  void UserClick();

 protected:
  void ActionChanged(TAction& action) override;

 private:
  int groupIndex_ = 0;
  bool down_ = false;
  TImageList* images_ = nullptr;
  int glyphIndex_ = -1;
};

class TCheckBox : public TControl {
 public:
  std::string_view ClassName() const override { return "TCheckBox"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  bool Checked() const { return checked_; }
  // A different state runs Click (OnClick), as the user's click would.
  void SetChecked(bool checked);

 private:
  bool checked_ = false;
};

// A drop-down list: items with attached objects and one selected position
// (-1 for none).
class TComboBox : public TControl {
 public:
  TComboBox();
  std::string_view ClassName() const override { return "TComboBox"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  TStringList& Items() { return items_; }
  const TStringList& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  // Positions outside the list select nothing. A different position runs
  // OnChange, as the user's choice would.
  void SetItemIndex(int index);
  TNotifyHandler OnChange;

 private:
  class Items_ : public TStringList {
   public:
    explicit Items_(TComboBox& box) : box_(box) {}

   protected:
    void Changed() override { box_.ItemsChanged(); }

   private:
    TComboBox& box_;
  };
  void ItemsChanged();

  Items_ items_;
  int itemIndex_ = -1;
};

}  // namespace corvelle
