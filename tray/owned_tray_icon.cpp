#include "tray/owned_tray_icon.h"

#include <cstring>
#include <string_view>

#include "support/dates.h"
#include "support/utils.h"
#include "tray/icon_params.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {

std::string ReadRecordTip(ISystem& system, const TrayNotifyRecord& record, bool isWinNT) {
  constexpr std::size_t kTipUnits = 64;
  if (!isWinNT) {
    const char* bytes = reinterpret_cast<const char*>(record.szTip);
    return std::string(bytes, strnlen(bytes, kTipUnits));
  }
  std::u16string_view wide(record.szTip, kTipUnits);
  wide = wide.substr(0, wide.find(u'\0'));
  if (wide.empty()) return {};
  return system.WideToAnsi(wide);
}

TQvOwnedTrayIcon::TQvOwnedTrayIcon(Platform& platform, TQvOwnedTrayIconList* list,
                                   const TrayNotifyRecord& record, const IconPixels* pixels)
    : TQvtrayIcon(platform, ReadRecordTip(platform.system, record, TipsAreWide(platform, list)), 0,
                  record.hWnd, static_cast<std::uint32_t>(record.uID),
                  list ? list->iconWindow_ : nullptr),
      OwnerList(list),
      CallbackMessage(record.uCallbackMessage),
      InactiveTimer(platform.timers, list ? list->IconTimerInterval() : DefaultInactiveInterval,
                    false) {
  InactiveTimer.SetOnTimer([this] { InactiveTimerFired(); });
  if (list) exeNames_ = &list->exeNames_;
  // Made last: nothing after it can fail and leak the icon.
  Icon = MakePicture(record.hIcon, pixels);
}

IconHandle TQvOwnedTrayIcon::MakePicture(std::uint32_t icon, const IconPixels* pixels) {
  if (const IconHandle copy = platform_.windows.CopyIcon(icon)) return copy;
  if (icon == 0) return 0;
  // The system lends no icons between processes: the hook is to send the
  // pictures from now on.
  if (OwnerList) OwnerList->NoteCopyRefused();
  if (pixels == nullptr) return 0;
  return platform_.windows.CreateIconFromPixels(*pixels);
}

bool TQvOwnedTrayIcon::FillBlankPicture(const IconPixels& pixels) {
  if (Icon != 0) return false;
  Icon = platform_.windows.CreateIconFromPixels(pixels);
  return Icon != 0;
}

bool TQvOwnedTrayIcon::TipsAreWide(Platform& platform, const TQvOwnedTrayIconList* list) {
  return list ? list->WideTips() : IsWinNT(platform);
}

TQvOwnedTrayIcon::~TQvOwnedTrayIcon() {
  if (OwnerList) OwnerList->Detach(this);
  InactiveTimer.SetEnabled(false);
  if (Icon != 0) platform_.windows.DestroyIcon(Icon);
  Icon = 0;
}

void TQvOwnedTrayIcon::FillOwnerIconData(std::uint32_t flags) {
  IconData.cbSize = NotifyIconData::kSize;
  IconData.hWnd = Wnd;
  IconData.uID = IconID;
  IconData.uFlags = flags;
  IconData.uCallbackMessage = CallbackMessage;
  IconData.hIcon = Icon;
}

void TQvOwnedTrayIcon::HideInTray() {
  // A delete for an icon that the area never had (held back from the start,
  // or hidden already) would only travel through the hook and back.
  if (!MarkHidden()) return;
  // Last: when made directly, the call can come back through the hook at
  // once, and a handler of that report may destroy this icon.
  IssueNotify(nim::NIM_DELETE);
}

bool TQvOwnedTrayIcon::MarkHidden() {
  FillOwnerIconData(nim::NIF_MESSAGE | nim::NIF_ICON);
  Hidden = true;
  WasHidden = true;
  if (OwnerList) {
    TIconParams& params = OwnerList->AutoHideList();
    const int index = params.FindOrAddForIcon(this, OwnerList->AddNewIconToBegin);
    if (index >= 0) params.Items(index).IconState = AutoHide_ ? IconStateAutoHide : IconStateHidden;
  }
  if (!inArea_) return false;
  inArea_ = false;
  PendingOp = TPendingOp::poDelete;
  return true;
}

bool TQvOwnedTrayIcon::PrepareSweepDelete() {
  if (!inArea_) return false;
  FillOwnerIconData(nim::NIF_MESSAGE | nim::NIF_ICON);
  inArea_ = false;
  // A direct call comes back through the hook: it is ours, not the owner's.
  PendingOp = TPendingOp::poDelete;
  return true;
}

void TQvOwnedTrayIcon::ShowInTray(std::uint32_t delayMs) {
  FillOwnerIconData(nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP);
  IconData.SetTip(Tip);
  PendingOp = TPendingOp::poAdd;
  inArea_ = true;
  if (!Hidden) WasHidden = false;
  Hidden = false;
  if (OwnerList) {
    TIconParams& params = OwnerList->AutoHideList();
    int index = -1;
    if (params.FindByExeName(GetExeName(), index) && !AutoHide_) {
      params.Items(index).IconState = IconStateShown;
    }
  }
  if (AutoHide_) RestartInactiveTimer();
  // The delay applies to workers only.
  IssueNotify(nim::NIM_ADD, delayMs, NotifyVersion);
}

void TQvOwnedTrayIcon::SetHidden(bool value) {
  if (value == Hidden) return;
  if (value) {
    HideInTray();
  } else {
    ShowInTray(0);
  }
}

void TQvOwnedTrayIcon::SetAutoHide(bool value) {
  int index = -1;
  TIconParams* params = OwnerList ? &OwnerList->AutoHideList() : nullptr;
  if (params) index = params->FindOrAddForIcon(this, OwnerList->AddNewIconToBegin);
  AutoHide_ = value;
  if (index >= 0) params->Items(index).IconState = value ? IconStateAutoHide : IconStateHidden;
  // A running timer goes on counting: switching on again is not activity.
  InactiveTimer.SetEnabled(value);
}

void TQvOwnedTrayIcon::RestartInactiveTimer() {
  InactiveTimer.SetEnabled(false);
  InactiveTimer.SetEnabled(true);
}

void TQvOwnedTrayIcon::InactiveTimerFired() {
  InactiveTimer.SetEnabled(false);
  if (AutoHide_) HideInTray();
}

namespace {

// What the shell sends an owner of version 4 after `mouseMessage`, or 0.
std::uint32_t FollowUpMessage(std::uint32_t mouseMessage, TClickSource source) {
  const bool byKeyboard = source == TClickSource::csKeyboard;
  switch (mouseMessage) {
    case msg::WM_LBUTTONUP: return byKeyboard ? nim::NIN_KEYSELECT : nim::NIN_SELECT;
    // Enter is the keyboard's double click; the mouse's is followed by its
    // release, which has its own follow-up.
    case msg::WM_LBUTTONDBLCLK: return byKeyboard ? nim::NIN_KEYSELECT : 0;
    case msg::WM_RBUTTONUP: return msg::WM_CONTEXTMENU;
    default: return 0;
  }
}

std::uint32_t LowHigh(std::uint32_t low, std::uint32_t high) {
  return (low & 0xFFFF) | ((high & 0xFFFF) << 16);
}

}  // namespace

void TQvOwnedTrayIcon::Click(std::uint32_t mouseMessage, TClickSource source) {
  LastAccessTime = Today(platform_.timers);
  SaveAccessTime();
  if (NotifyVersion < nim::NOTIFYICON_VERSION_4) {
    platform_.windows.PostMessage(Wnd, CallbackMessage, IconID, static_cast<LParam>(mouseMessage));
    return;
  }
  // Such an owner finds its icon ID in lParam's high word and the anchor of
  // its menu in wParam, and opens its menu on WM_CONTEXTMENU, not on the
  // release itself. The anchor is where the pointer was when the click (or
  // key) that led here happened.
  const ScreenPoint at = platform_.windows.GetMessagePos();
  const auto anchor = static_cast<WParam>(
      LowHigh(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y)));
  const auto post = [&](std::uint32_t message) {
    platform_.windows.PostMessage(Wnd, CallbackMessage, anchor,
                                  static_cast<LParam>(LowHigh(message, IconID)));
  };
  post(mouseMessage);
  if (const std::uint32_t followUp = FollowUpMessage(mouseMessage, source)) post(followUp);
}

void TQvOwnedTrayIcon::ApplyChanges(const TrayNotifyRecord& record, const IconPixels* pixels) {
  bool changed = false;
  if (record.uFlags & nim::NIF_MESSAGE) CallbackMessage = record.uCallbackMessage;
  if (record.uFlags & nim::NIF_ICON) {
    changed = record.hIcon != LastIconHandle;
    LastIconHandle = record.hIcon;
    // The owner may have redrawn the same handle, so the picture is renewed
    // whatever the handle.
    const IconHandle old = Icon;
    Icon = 0;
    if (old != 0) platform_.windows.DestroyIcon(old);
    Icon = MakePicture(record.hIcon, pixels);
  }
  if (record.uFlags & nim::NIF_TIP) {
    Tip = ReadRecordTip(platform_.system, record, TipsAreWide(platform_, OwnerList));
  }
  if (!changed || !AutoHide_) return;
  RestartInactiveTimer();
  if (IsHidden()) ShowInTray(0);
}

std::string TQvOwnedTrayIcon::GetWndClassName() {
  constexpr std::size_t kClassNameBuffer = 80;
  return platform_.windows.GetClassName(Wnd, kClassNameBuffer);
}

std::string TQvOwnedTrayIcon::GetTitle() {
  std::string text = Tip;
  if (!OwnerList) return text;
  const auto exeFile = [this] { return platform_.system.AnsiLower(ExtractFileName(GetExeName())); };
  if (text.empty()) {
    if (OwnerList->IfNoTitleThenExeName) return exeFile();
    text = OwnerList->NoTitleStr;
  }
  if (OwnerList->ShowExeName) text += " (" + exeFile() + ")";
  return text;
}

bool TQvOwnedTrayIcon::IsLongTimeNotUsed() {
  if (!OwnerList || !OwnerList->HideLongTimeNotUsed) return false;
  return Today(platform_.timers) - LastAccessTime > OwnerList->RecentlyUsedInterval;
}

void TQvOwnedTrayIcon::SaveAccessTime() {
  if (!OwnerList) return;
  TIconParams& params = OwnerList->AutoHideList();
  int index = -1;
  if (params.FindByIcon(this, index)) params.Items(index).LastAccessTime = LastAccessTime;
}

void TQvOwnedTrayIcon::SetInactiveInterval(std::uint32_t ms) { InactiveTimer.SetInterval(ms); }

// The two look-ups of the remembered parameters that start from a captured
// icon live here, beside the icon they need.

bool TIconParams::FindByIcon(TQvOwnedTrayIcon* icon, int& index) {
  if (icon == nullptr) {
    index = -1;
    return false;
  }
  return FindByExeName(icon->GetExeName(), index);
}

int TIconParams::FindOrAddForIcon(TQvOwnedTrayIcon* icon, bool addToBegin) {
  if (icon == nullptr) return -1;
  return FindOrAdd(icon->GetExeName(), icon->GetWndClassName(), addToBegin);
}

}  // namespace corvelle
