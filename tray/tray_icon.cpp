#include "tray/tray_icon.h"

#include <exception>
#include <utility>

#include "framework/forms.h"
#include "support/utils.h"

namespace corvelle {

void TShellNotifyIconTread::Create(Platform& platform, std::uint32_t message,
                                   const NotifyIconData& data, std::uint32_t delayMs,
                                   std::uint32_t notifyVersion) {
  NotifyCallQueue::Of(platform).Push(message, data, notifyVersion, delayMs);
}

TQvtrayIcon::TQvtrayIcon(Platform& platform, std::string tip, IconHandle icon, WindowHandle wnd,
                         std::uint32_t iconID)
    : TQvtrayIcon(platform, std::move(tip), icon, wnd, iconID, nullptr) {}

TQvtrayIcon::TQvtrayIcon(Platform& platform, std::string tip, IconHandle icon, WindowHandle wnd,
                         std::uint32_t iconID, std::shared_ptr<IMessageWindow> window)
    : Icon(icon),
      Wnd(wnd),
      Tip(std::move(tip)),
      IconID(iconID),
      platform_(platform),
      window_(std::move(window)) {
  if (window_) return;
  window_ = platform_.windows.CreateMessageWindow(
      [this](std::uint32_t message, WParam wParam, LParam lParam) {
        return WndProc(message, wParam, lParam);
      });
}

TQvtrayIcon::~TQvtrayIcon() {
  HideIcon();
  Icon = 0;  // not ours to destroy
}

bool TQvtrayIcon::ShowIcon() {
  HideIcon();
  FillIconData();
  const bool result = IssueNotify(nim::NIM_ADD);
  Added = true;  // a failed add still counts: the next hide issues a remove
  return result;
}

bool TQvtrayIcon::HideIcon() {
  if (!Added) return false;
  const bool result = IssueNotify(nim::NIM_DELETE);
  Added = false;
  return result;
}

void TQvtrayIcon::UpdateIcon() {
  if (!Added) return;
  FillIconData();
  IssueNotify(nim::NIM_MODIFY);
}

bool TQvtrayIcon::SetVisible(bool visible) { return visible ? ShowIcon() : HideIcon(); }

void TQvtrayIcon::SetTip(std::string tip) {
  Tip = std::move(tip);
  UpdateIcon();
}

void TQvtrayIcon::SetTipShown(bool shown) {
  if (shown == tipShown_) return;
  tipShown_ = shown;
  UpdateIcon();
}

std::string TQvtrayIcon::GetExeName() {
  if (!platform_.windows.IsWindow(Wnd)) {
    exeNameCache_.clear();
    return {};
  }
  if (exeNameCache_.empty()) {
    exeNameCache_ = platform_.system.AnsiUpper(GetExeNameOfWindow(platform_, Wnd, exeNames_));
  }
  return exeNameCache_;
}

LResult TQvtrayIcon::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message != TrayCallbackMessage) {
    return platform_.windows.DefWindowProc(Handle(), message, wParam, lParam);
  }
  // The icon's window belongs to no component: a handler's error goes to
  // the application's handler from here, and never to the system.
  try {
    switch (static_cast<std::uint32_t>(lParam)) {
      case msg::WM_MOUSEMOVE: MouseMove(); break;
      case msg::WM_LBUTTONDOWN: MouseDown(TMouseButton::mbLeft); break;
      case msg::WM_LBUTTONUP: MouseUp(TMouseButton::mbLeft); break;
      case msg::WM_LBUTTONDBLCLK: DblClick(TMouseButton::mbLeft); break;
      case msg::WM_RBUTTONDOWN: MouseDown(TMouseButton::mbRight); break;
      case msg::WM_RBUTTONUP: MouseUp(TMouseButton::mbRight); break;
      case msg::WM_RBUTTONDBLCLK: DblClick(TMouseButton::mbRight); break;
      default: break;  // middle button, wheel and the rest
    }
  } catch (...) {
    HandleUnownedException(std::current_exception());
  }
  return 0;
}

void TQvtrayIcon::MouseMove() {
  if (OnMouseMove) OnMouseMove(*this);
}

void TQvtrayIcon::DblClick(TMouseButton button) {
  if (OnDblClick) OnDblClick(*this, button);
}

void TQvtrayIcon::MouseDown(TMouseButton button) {
  if (OnMouseDown) OnMouseDown(*this, button);
}

void TQvtrayIcon::MouseUp(TMouseButton button) {
  if (OnMouseUp) OnMouseUp(*this, button);
}

bool TQvtrayIcon::IssueNotify(std::uint32_t message, std::uint32_t workerDelayMs,
                              std::uint32_t notifyVersion) {
  if (UseThread) {
    TShellNotifyIconTread::Create(platform_, message, IconData, workerDelayMs, notifyVersion);
    return false;
  }
  // A direct call can be reported back through the hook while it is being
  // made, and a handler of that report may destroy this icon: the queue
  // makes it on a copy and needs nothing of the icon afterwards.
  return NotifyCallQueue::Of(platform_).CallNow(message, IconData, notifyVersion);
}

void TQvtrayIcon::FillIconData() {
  IconData.cbSize = NotifyIconData::kSize;
  IconData.hWnd = Handle();
  IconData.uID = IconID;
  IconData.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP;
  IconData.uCallbackMessage = TrayCallbackMessage;
  IconData.hIcon = Icon;
  IconData.SetTip(tipShown_ ? Tip : std::string());
}

}  // namespace corvelle
