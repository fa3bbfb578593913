#pragma once
// TAction: a command with a caption, hint, shortcut, image, enabled and
// checked state, shared by the controls and menu items linked to it; they
// follow its texts and state, and their clicks execute it.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/component.h"
#include "framework/sets.h"

namespace corvelle {

class TAction;

class IActionClient {
 public:
  // Copy the action's texts and state (without running any handler).
  virtual void ActionChanged(TAction& action) = 0;
  // The action is being destroyed: forget it.
  virtual void ActionDestroyed() = 0;

 protected:
  ~IActionClient() = default;
};

class TAction : public TComponent {
 public:
  ~TAction() override;
  std::string_view ClassName() const override { return "TAction"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  const std::string& Category() const { return category_; }
  void SetCategory(std::string category) { category_ = std::move(category); }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Runs OnExecute when the action is enabled; true when it ran.
  virtual bool Execute();
  TNotifyHandler OnExecute;

  void AddClient(IActionClient& client);
  void RemoveClient(IActionClient& client);

 private:
  void NotifyClients();

  std::string caption_;
  std::string hint_;
  std::string category_;
  TShortCut shortCut_ = 0;
  int imageIndex_ = -1;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  std::vector<IActionClient*> clients_;
};

}  // namespace corvelle
