#pragma once
// TQvtrayIcon: one icon that the program shows in the notification area
// itself, and the base of the captured icons of other programs.
// TShellNotifyIconTread: one notify-icon call handed to a worker.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/sets.h"
#include "platform/notify_records.h"
#include "platform/platform.h"
#include "tray/notify_call_queue.h"

namespace corvelle {

class ProcessExeNameCache;

// The callback message of every icon that a TQvtrayIcon shows.
inline constexpr std::uint32_t TrayCallbackMessage = msg::WM_USER + 173;

class TQvtrayIcon;
using TNotifyEvent = std::function<void(TQvtrayIcon& sender)>;
using TMouseButtonEvent = std::function<void(TQvtrayIcon& sender, TMouseButton button)>;

class TShellNotifyIconTread {
 public:
  // Queues one Shell_NotifyIconA call on a copy of `data` on the process's
  // NotifyCallQueue (and, after an add, the declaration of `notifyVersion`,
  // as NotifyAndDeclareVersion does), made by a worker no sooner than
  // `delayMs` from now and after every call queued before for the same icon.
  // The caller neither waits nor learns the outcome, and may refill its
  // record at once.
  static void Create(Platform& platform, std::uint32_t message, const NotifyIconData& data,
                     std::uint32_t delayMs, std::uint32_t notifyVersion = 0);
};

class TQvtrayIcon {
 public:
  TQvtrayIcon(Platform& platform, std::string tip, IconHandle icon, WindowHandle wnd,
              std::uint32_t iconID);
  virtual ~TQvtrayIcon();
  TQvtrayIcon(const TQvtrayIcon&) = delete;
  TQvtrayIcon& operator=(const TQvtrayIcon&) = delete;

  bool ShowIcon();
  bool HideIcon();
  void UpdateIcon();
  bool SetVisible(bool visible);
  void SetTip(std::string tip);
  // While false the notification area gets an empty tip, so that it shows
  // none (over a menu opened from the icon, say); Tip itself is kept and
  // shown again once this is true.
  void SetTipShown(bool shown);
  bool TipShown() const { return tipShown_; }
  std::string GetExeName();

  WindowHandle Handle() const { return window_->Handle(); }
  LResult WndProc(std::uint32_t message, WParam wParam, LParam lParam);

  bool Added = false;
  NotifyIconData IconData;
  IconHandle Icon = 0;
  WindowHandle Wnd = 0;
  std::string Tip;
  std::uint32_t IconID = 0;
  bool UseThread = false;

  TNotifyEvent OnMouseMove;
  TMouseButtonEvent OnDblClick;
  TMouseButtonEvent OnMouseDown;
  TMouseButtonEvent OnMouseUp;

 protected:
  virtual void MouseMove();
  virtual void DblClick(TMouseButton button);
  virtual void MouseDown(TMouseButton button);
  virtual void MouseUp(TMouseButton button);

  // Issues one notify-icon call with IconData: through a worker (after
  // `workerDelayMs`) when UseThread is set, which always answers false;
  // otherwise directly, answering the call's success. An add is followed by
  // the declaration of `notifyVersion` when that is above 0. Either way the
  // call comes after every call issued before for the same icon: a direct
  // one makes the icon's queued calls first and waits for one under way
  // (NotifyCallQueue::CallNow), so clear UseThread only while the hook is
  // off.
  bool IssueNotify(std::uint32_t message, std::uint32_t workerDelayMs = 0,
                   std::uint32_t notifyVersion = 0);

  // For icons whose callbacks never come to this program (captured icons):
  // they share `window`, a message window of the user-interface thread,
  // instead of each making one; without one, the icon makes its own.
  TQvtrayIcon(Platform& platform, std::string tip, IconHandle icon, WindowHandle wnd,
              std::uint32_t iconID, std::shared_ptr<IMessageWindow> window);

  Platform& platform_;
  // Where the owner's executable is named; none: the process list each time.
  ProcessExeNameCache* exeNames_ = nullptr;

 private:
  void FillIconData();

  std::string exeNameCache_;
  std::shared_ptr<IMessageWindow> window_;
  bool tipShown_ = true;
};

}  // namespace corvelle
