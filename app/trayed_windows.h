#pragma once
// Windows sent to the tray: the foreground program's window is hidden behind
// an icon of its own in the notification area; a press on that icon brings
// the window back and removes the icon. The windows hidden are also written
// to the instance's watchdog block (app/watchdog_block.h), where there is
// one, so that they come back should the program die with them hidden.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "tray/tray_icon.h"

namespace corvelle {

// Whether `window` is one of the shell's own: the taskbar, a secondary
// taskbar of another monitor, or the desktop. Hiding one would take the
// taskbar or the desktop away behind an icon in that very taskbar.
bool IsShellWindow(IWindows& windows, WindowHandle window);

// Counts the icons made in the life of the process: each new one takes the
// next value as its IconID, so IDs are never reused.
std::uint32_t& TrayedWindowCounter();

class TTrayedWindows {
 public:
  explicit TTrayedWindows(Platform& platform);
  // Brings every window back.
  ~TTrayedWindows();
  TTrayedWindows(const TTrayedWindows&) = delete;
  TTrayedWindows& operator=(const TTrayedWindows&) = delete;

  // The icons, in the order their windows were hidden.
  std::size_t Count() const { return icons_.size(); }
  TQvtrayIcon& Items(std::size_t index) const { return *icons_.at(index); }

  // Hides `window` behind a new icon. The caller refuses the windows that
  // may not go (the program's own).
  void MinimizeWindowToTray(WindowHandle window);
  // Shows the icon's window again and removes the icon. Safe from the
  // icon's own mouse handler: the icon object is freed once that handler
  // has returned. An icon that is not listed here is left alone.
  void RestoreTrayedWindow(TQvtrayIcon& icon);
  // Restores the first window until none is left; the icons' removals are
  // made directly, so that they are done before the program ends.
  void RestoreAll();
  // Adds every icon to the notification area again, in the order the
  // windows were hidden: a taskbar that started again knows none of them.
  void AddIconsAgain();

 private:
  LResult WndProc(std::uint32_t message, WParam wParam, LParam lParam);
  void FreeRetired() { retired_.clear(); }
  // Writes the hidden windows into the watchdog block.
  void PublishToWatchdog();

  Platform& platform_;
  std::vector<std::unique_ptr<TQvtrayIcon>> icons_;
  // Icons taken out of the list whose objects may still be running their
  // own mouse handler; freed from the next message.
  std::vector<std::unique_ptr<TQvtrayIcon>> retired_;
  std::unique_ptr<IMessageWindow> window_;
  // The watchdog block of this process, when the program made one.
  std::unique_ptr<IFileMapping> watchdogBlock_;
  std::unique_ptr<IMappedView> watchdogView_;
};

}  // namespace corvelle
