#pragma once
// TQvOwnedTrayIcon: an icon that another program (its owner) put into the
// notification area and that the captured-icon list holds. It takes the icon
// out of the notification area and puts it back in the owner's name, hides it
// after a time without change, and passes clicks to the owner as the owner's
// own callback message.

#include <cstdint>
#include <string>

#include "framework/timer.h"
#include "platform/notify_records.h"
#include "platform/platform.h"
#include "tray/tray_icon.h"

namespace corvelle {

class TQvOwnedTrayIconList;

// The notify-icon call that the program issued in the owner's name and has
// not yet seen reported back by the hook.
enum class TPendingOp : std::uint8_t { poNone = 0, poAdd = 1, poDelete = 2 };

// Where a click passed to an owner comes from. An owner that declared
// version 4 is told after a left action whether it was the mouse or a key.
enum class TClickSource : std::uint8_t { csMouse = 0, csKeyboard = 1 };

// The inactivity interval of an icon that belongs to no list.
inline constexpr std::uint32_t DefaultInactiveInterval = 3000;

// The tip of a notify record: 64 UTF-16 units converted to the ANSI code page
// on the NT family, otherwise the first 64 bytes as ANSI text; up to the first
// NUL either way.
std::string ReadRecordTip(ISystem& system, const TrayNotifyRecord& record, bool isWinNT);

class TQvOwnedTrayIcon : public TQvtrayIcon {
 public:
  // Wnd and IconID come from the record and identify the icon for its whole
  // life; the list relies on them never changing.
  // `pixels`: the icon's picture when it travelled with the report, for a
  // system on which the owner's icon cannot be copied.
  TQvOwnedTrayIcon(Platform& platform, TQvOwnedTrayIconList* list, const TrayNotifyRecord& record,
                   const IconPixels* pixels = nullptr);
  ~TQvOwnedTrayIcon() override;

  void HideInTray();
  void ShowInTray(std::uint32_t delayMs);
  void SetHidden(bool value);
  void SetAutoHide(bool value);
  bool IsHidden() const { return AutoHide_ ? WasHidden : Hidden; }
  // Posts `mouseMessage` to the owner in the form of the version it
  // declared: classic below version 4; from 4 on as the shell sends it, with
  // the follow-up message of a release.
  void Click(std::uint32_t mouseMessage, TClickSource source = TClickSource::csMouse);
  void ApplyChanges(const TrayNotifyRecord& record, const IconPixels* pixels = nullptr);
  // Gives an icon that has no picture yet the one made from `pixels`;
  // false when it has one already or none can be made.
  bool FillBlankPicture(const IconPixels& pixels);
  std::string GetWndClassName();
  std::string GetTitle();
  bool IsLongTimeNotUsed();
  void SaveAccessTime();
  void SetInactiveInterval(std::uint32_t ms);

  bool AutoHide() const { return AutoHide_; }
  // Whether the notification area holds the icon, as far as this program
  // knows: its owner's add passed, or the program put it back; not after an
  // add held back or a delete in the owner's name. Only such an icon is ever
  // deleted in its owner's name.
  bool InArea() const { return inArea_; }

  TQvOwnedTrayIconList* OwnerList;
  std::uint32_t CallbackMessage = 0;
  bool Hidden = false;
  bool WasHidden = false;
  TPendingOp PendingOp = TPendingOp::poNone;
  TTimer InactiveTimer;
  std::uint32_t LastIconHandle = 0;
  // The version the owner declared for the icon (NIM_SETVERSION); 0: none.
  // It outlives the owner's re-adds and is declared again whenever the
  // icon is put back in the owner's name.
  std::uint32_t NotifyVersion = 0;
  double LastAccessTime = 0;

 private:
  friend class TQvOwnedTrayIconList;

  // The list asks once for all its icons which family of Windows it runs on.
  static bool TipsAreWide(Platform& platform, const TQvOwnedTrayIconList* list);
  void InactiveTimerFired();
  // The program's own icon for the owner's `icon`: a copy, else one made
  // from the pixels that came with the report, else none (0).
  IconHandle MakePicture(std::uint32_t icon, const IconPixels* pixels);
  // IconData for a call in the owner's name.
  void FillOwnerIconData(std::uint32_t flags);
  // Everything HideInTray does but the call itself, which then lies ready in
  // IconData; false when no call is due, as the area does not hold the icon.
  bool MarkHidden();
  // The owner's window is gone: the delete that takes the icon out of the
  // area lies ready in IconData, and the icon expects it back; false when the
  // area does not hold the icon. Nothing is remembered for the executable.
  bool PrepareSweepDelete();
  void RestartInactiveTimer();

  bool AutoHide_ = false;
  // Made from an owner's add, which reaches the area unless the list holds
  // it back.
  bool inArea_ = true;
  // Given by the list; with the icon's address it tells a live icon from a
  // new one that happens to occupy a destroyed icon's memory.
  std::uint64_t serial_ = 0;
};

}  // namespace corvelle
