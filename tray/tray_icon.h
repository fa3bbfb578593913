#pragma once
// TQvtrayIcon: one icon that the program shows in the notification area
// itself, and the base of the captured icons of other programs.
// TShellNotifyIconTread: a one-shot worker making one notify-icon call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/sets.h"
#include "platform/notify_records.h"
#include "platform/platform.h"

namespace corvelle {

class ProcessExeNameCache;

// The callback message of every icon that a TQvtrayIcon shows.
inline constexpr std::uint32_t TrayCallbackMessage = msg::WM_USER + 173;

class TQvtrayIcon;
using TNotifyEvent = std::function<void(TQvtrayIcon& sender)>;
using TMouseButtonEvent = std::function<void(TQvtrayIcon& sender, TMouseButton button)>;

// One Shell_NotifyIconA call with `data`; its success. After a successful
// add, a `notifyVersion` above 0 is declared for the icon at once, so that
// the notification area talks to its owner in the form the owner chose.
bool NotifyAndDeclareVersion(IShell& shell, std::uint32_t message, const NotifyIconData& data,
                             std::uint32_t notifyVersion);

class TShellNotifyIconTread {
 public:
  // Waits `delayMs` on the calling thread, then starts a worker that makes
  // one Shell_NotifyIconA call on its own copy of `data` (and, after an add,
  // declares `notifyVersion` as NotifyAndDeclareVersion does). The caller
  // never learns the outcome and may refill its record at once.
  static void Create(Platform& platform, std::uint32_t message, const NotifyIconData& data,
                     std::uint32_t delayMs, std::uint32_t notifyVersion = 0);

  std::uint32_t NotifyMessage = 0;
  NotifyIconData NotifyData;
  std::uint32_t NotifyVersion = 0;

  // The thread body.
  void Execute(IShell& shell) const;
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
  // the declaration of `notifyVersion` when that is above 0.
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
};

}  // namespace corvelle
