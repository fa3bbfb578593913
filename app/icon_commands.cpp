#include "app/icon_commands.h"

#include <exception>
#include <string>

#include "support/dates.h"

namespace corvelle {
namespace {

constexpr TShortCut kCtrlN = scut::scCtrl | 'N';  // 16462
constexpr TShortCut kCtrlO = scut::scCtrl | 'O';  // 16463

TAction& MakeAction(TForm& owner, const char* name, const char* caption, TShortCut shortCut = 0,
                    int image = -1, const char* category = kIconActionsCategory) {
  TAction& action = owner.Create<TAction>(name);
  action.SetCaption(caption);
  action.SetCategory(category);
  action.SetShortCut(shortCut);
  action.SetImageIndex(image);
  return action;
}

TImageList& CheckIcons(TForm& owner) {
  if (auto* images = dynamic_cast<TImageList*>(owner.FindComponent("ilCheckIcons"))) {
    return *images;
  }
  TImageList& images = owner.Create<TImageList>("ilCheckIcons");
  for (const char* name : kCheckIconImages) images.Add(name);
  return images;
}

TMenuItem& AddItem(TForm& owner, TPopupMenu& menu, const char* name, TAction* action) {
  TMenuItem& item = owner.Create<TMenuItem>(name);
  if (action != nullptr) {
    item.SetAction(action);
  } else {
    item.SetCaption("-");
  }
  menu.Items().Add(item);
  return item;
}

}  // namespace

TIconCommands::TIconCommands(TForm& owner, Platform& platform, TQvTrayGrid& grid,
                             TQvOwnedTrayIconListEx* list, HookLink& hook)
    : aShowIcon(MakeAction(owner, "aShowIcon", "Show icon", 0, 0)),
      aHideIcon(MakeAction(owner, "aHideIcon", "Hide icon", 0, 1)),
      aHideInactiveIcon(MakeAction(owner, "aHideInactiveIcon", "Hide icon, if inactive", 0, 2)),
      aMarkAsNew(MakeAction(owner, "aMarkAsNew", "Mark as \"new\"", kCtrlN)),
      aMarkAsOld(MakeAction(owner, "aMarkAsOld", "Mark as \"old\"", kCtrlO)),
      aMoveUp(MakeAction(owner, "aMoveUp", "Move icon up")),
      aMoveDown(MakeAction(owner, "aMoveDown", "Move icon down")),
      aRestoreIcons(MakeAction(owner, "aRestoreIcons", "&Restore icons", 0, -1, "")),
      ilCheckIcons(CheckIcons(owner)),
      ppmnTrayIconsLst(owner.Create<TPopupMenu>("ppmnTrayIconsLst")),
      platform_(platform),
      grid_(grid),
      list_(list),
      hook_(hook) {
  aShowIcon.OnExecute = [this](TComponent& s) { aShowIconExecute(s); };
  aHideIcon.OnExecute = [this](TComponent& s) { aHideIconExecute(s); };
  aHideInactiveIcon.OnExecute = [this](TComponent& s) { aHideInactiveIconExecute(s); };
  aMarkAsNew.OnExecute = [this](TComponent& s) { aMarkAsNewExecute(s); };
  aMarkAsOld.OnExecute = [this](TComponent& s) { aMarkAsOldExecute(s); };
  aMoveUp.OnExecute = [this](TComponent& s) { aMoveUpExecute(s); };
  aMoveDown.OnExecute = [this](TComponent& s) { aMoveDownExecute(s); };
  aRestoreIcons.OnExecute = [this](TComponent& s) { aRestoreIconsExecute(s); };

  ppmnTrayIconsLst.Images = &ilCheckIcons;
  // Each state command shows the picture of the state it gives; the dot
  // marks the icon's state now.
  AddItem(owner, ppmnTrayIconsLst, "itmShowIcon", &aShowIcon).RadioItem = true;
  AddItem(owner, ppmnTrayIconsLst, "itmHideIcon", &aHideIcon).RadioItem = true;
  AddItem(owner, ppmnTrayIconsLst, "itmHideIconIfInactive", &aHideInactiveIcon).RadioItem = true;
  AddItem(owner, ppmnTrayIconsLst, "N1", nullptr);
  AddItem(owner, ppmnTrayIconsLst, "Markasnew1", &aMarkAsNew);
  AddItem(owner, ppmnTrayIconsLst, "Markasold1", &aMarkAsOld);
  AddItem(owner, ppmnTrayIconsLst, "N2", nullptr);
  AddItem(owner, ppmnTrayIconsLst, "Moveiconup1", &aMoveUp);
  AddItem(owner, ppmnTrayIconsLst, "Moveicondown1", &aMoveDown);
  ppmnTrayIconsLst.OnPopup = [this](TComponent&) { UpdateIconActions(); };
  grid_.PopupMenu = &ppmnTrayIconsLst;
}

TIconCommands::~TIconCommands() {
  // The form owns the actions and the menu and may outlive this object.
  ForEachAction([](TAction& action) { action.OnExecute = nullptr; });
  ppmnTrayIconsLst.OnPopup = nullptr;
  if (grid_.PopupMenu == &ppmnTrayIconsLst) grid_.PopupMenu = nullptr;
}

void TIconCommands::ForEachAction(void (*apply)(TAction&)) {
  for (TAction* action : {&aShowIcon, &aHideIcon, &aHideInactiveIcon, &aMarkAsNew, &aMarkAsOld,
                          &aMoveUp, &aMoveDown, &aRestoreIcons}) {
    apply(*action);
  }
}

TQvOwnedTrayIcon* TIconCommands::SelectedIcon() const {
  if (list_ == nullptr) return nullptr;
  const int index = grid_.Row() - grid_.FixedRows();
  if (index < 0 || index >= list_->Count()) return nullptr;
  return &list_->Items(index);
}

void TIconCommands::UpdateIconActions() {
  const bool any = list_ != nullptr && list_->Count() > 0;
  for (TAction* action : {&aShowIcon, &aHideIcon, &aHideInactiveIcon, &aMarkAsOld, &aMarkAsNew}) {
    action->SetEnabled(any);
  }
  const TQvOwnedTrayIcon* icon = any ? SelectedIcon() : nullptr;
  const bool autoHide = icon != nullptr && icon->AutoHide();
  aShowIcon.SetChecked(icon != nullptr && !autoHide && !icon->IsHidden());
  aHideIcon.SetChecked(icon != nullptr && !autoHide && icon->IsHidden());
  aHideInactiveIcon.SetChecked(autoHide);
  aMoveUp.SetEnabled(any && grid_.Row() > grid_.FixedRows());
  aMoveDown.SetEnabled(any && grid_.Row() < grid_.RowCount() - 1);
  aRestoreIcons.SetEnabled(true);
}

void TIconCommands::aShowIconExecute(TComponent&) {
  TQvOwnedTrayIcon* icon = SelectedIcon();
  if (icon == nullptr) return;
  icon->SetAutoHide(false);
  icon->SetHidden(false);
  grid_.RedrawRow(grid_.Row());
}

void TIconCommands::aHideIconExecute(TComponent&) {
  TQvOwnedTrayIcon* icon = SelectedIcon();
  if (icon == nullptr) return;
  icon->SetAutoHide(false);
  icon->SetHidden(true);
  grid_.RedrawRow(grid_.Row());
}

void TIconCommands::aHideInactiveIconExecute(TComponent&) {
  TQvOwnedTrayIcon* icon = SelectedIcon();
  if (icon == nullptr) return;
  icon->SetAutoHide(true);
  grid_.RedrawRow(grid_.Row());
}

void TIconCommands::aMarkAsNewExecute(TComponent&) {
  TQvOwnedTrayIcon* icon = SelectedIcon();
  if (icon == nullptr) return;
  icon->LastAccessTime = Today(platform_.timers);
  grid_.RedrawRow(grid_.Row());
}

void TIconCommands::aMarkAsOldExecute(TComponent&) {
  TQvOwnedTrayIcon* icon = SelectedIcon();
  if (icon == nullptr) return;
  icon->LastAccessTime =
      Today(platform_.timers) - list_->RecentlyUsedInterval - kMarkAsOldExtraDays;
  grid_.RedrawRow(grid_.Row());
}

void TIconCommands::MoveCurrent(std::uint16_t key) {
  grid_.KeyDown(key, TShiftState{TShiftStateElement::ssCtrl});
  UpdateIconActions();
}

void TIconCommands::aMoveUpExecute(TComponent&) { MoveCurrent(vk::VK_UP); }
void TIconCommands::aMoveDownExecute(TComponent&) { MoveCurrent(vk::VK_DOWN); }

void TIconCommands::aRestoreIconsExecute(TComponent&) {
  if (list_ == nullptr) return;
  // Switching the hook off waits for the 64-bit helper to end, answering
  // its reports meanwhile: the list must be whole and its workers on until
  // then. A message handled in that wait may even take the list away.
  hook_.UnloadHookLibrary();
  if (list_ == nullptr) return;
  TQvOwnedTrayIconListEx& list = *list_;
  std::exception_ptr failure;
  try {
    // Safe only because the icons' calls are made directly, one after
    // another, with the hook off: the re-adds are all done before a report
    // can come in, so no report finds the list halfway through them. On
    // workers, they would still be running when the hook comes on below,
    // each then reported to this thread and waiting for its answer.
    for (int i = 0; i < list.Count(); ++i) list.Items(i).UseThread = false;
    list.RestoreIcons();
  } catch (...) {
    failure = std::current_exception();
  }
  for (int i = 0; i < list.Count(); ++i) list.Items(i).UseThread = true;
  grid_.UpdateRowCount();
  // Answers reports while the 64-bit helper comes up: the list is whole
  // again before that.
  hook_.LoadHookLibrary(list.Handle());
  // Icons added while the hook was off come back to the list, if it is
  // still there after that wait.
  if (list_ != nullptr) list_->QueueTaskbarBroadcast();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace corvelle
