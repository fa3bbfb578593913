#pragma once
// The commands on the captured icon selected in the grid (show, hide, hide
// while inactive, mark as new or old, move up or down), "Restore icons" on the
// whole list, the grid's context menu that offers them, their enabled
// state, and the mark on the state command of the selected icon's state.
//
// How the main window uses it: after creating the grid, construct one with
// the form (which then owns the actions, the image list "ilCheckIcons" and the
// menu "ppmnTrayIconsLst", so that language files and the form's shortcuts
// reach them), the grid, the list and the hook link; it makes the menu the
// grid's context menu. Call UpdateIconActions at the end of the form's set-up,
// after the list's OwnedTrayIconAfterDelete and from its change handler; link
// the button btnRestoreIcons to aRestoreIcons. Call SetTrayIconList(nullptr)
// before the list is destroyed, and destroy this object before the form.

#include <cstdint>

#include "app/hook_link.h"
#include "framework/action.h"
#include "framework/forms.h"
#include "framework/image_list.h"
#include "framework/menus.h"
#include "platform/platform.h"
#include "tray/owned_tray_icon_list.h"
#include "ui/tray_grid.h"

namespace corvelle {

inline constexpr char kIconActionsCategory[] = "Tray Icons List";
// The pictures of "ilCheckIcons", by position: 0 shown, 1 hidden, 2 hidden
// while inactive (the grid's check images), 3 and 4 the stay-on-top button
// up and down.
inline constexpr const char* kCheckIconImages[] = {kUncheckedImage, kCheckedImage, kPartialImage,
                                                   "STAYONTOP_OFF", "STAYONTOP_ON"};
// Marking an icon old puts it this many days beyond the seldom-used limit.
inline constexpr double kMarkAsOldExtraDays = 100;

class TIconCommands {
 public:
  TIconCommands(TForm& owner, Platform& platform, TQvTrayGrid& grid, TQvOwnedTrayIconListEx* list,
                HookLink& hook);
  ~TIconCommands();
  TIconCommands(const TIconCommands&) = delete;
  TIconCommands& operator=(const TIconCommands&) = delete;

  void SetTrayIconList(TQvOwnedTrayIconListEx* list) { list_ = list; }
  TQvOwnedTrayIconListEx* TrayIconList() const { return list_; }

  // Enables the commands that the list and the current row allow, and
  // checks the state command of the current row's icon.
  void UpdateIconActions();

  void aShowIconExecute(TComponent& sender);
  void aHideIconExecute(TComponent& sender);
  void aHideInactiveIconExecute(TComponent& sender);
  void aMarkAsNewExecute(TComponent& sender);
  void aMarkAsOldExecute(TComponent& sender);
  void aMoveUpExecute(TComponent& sender);
  void aMoveDownExecute(TComponent& sender);
  // Rebuilds the notification area with the hook off; the hook is switched
  // on again whatever happens, and its loading error ends the program.
  void aRestoreIconsExecute(TComponent& sender);

  TAction& aShowIcon;
  TAction& aHideIcon;
  TAction& aHideInactiveIcon;
  TAction& aMarkAsNew;
  TAction& aMarkAsOld;
  TAction& aMoveUp;
  TAction& aMoveDown;
  TAction& aRestoreIcons;
  TImageList& ilCheckIcons;
  TPopupMenu& ppmnTrayIconsLst;

 private:
  // The icon of the grid's current row; null when there is none.
  TQvOwnedTrayIcon* SelectedIcon() const;
  void ForEachAction(void (*apply)(TAction&));
  void MoveCurrent(std::uint16_t key);

  Platform& platform_;
  TQvTrayGrid& grid_;
  TQvOwnedTrayIconListEx* list_;
  HookLink& hook_;
};

}  // namespace corvelle
