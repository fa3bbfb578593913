#include "app/trayed_windows.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/watchdog_block.h"
#include "support/wnd_utils.h"

namespace corvelle {
namespace {

// Asks the window to free the retired icons once the current message is done.
constexpr std::uint32_t kFreeRetired = msg::WM_USER + 1;

// The classes of the taskbar, of the taskbars on further monitors, and of
// the desktop's two windows.
constexpr std::string_view kShellClasses[] = {"Shell_TrayWnd", "Shell_SecondaryTrayWnd", "Progman",
                                              "WorkerW"};
// Longer than any of them, so that a longer name is not cut to one.
constexpr std::size_t kClassNameChars = 64;

// A trayed window's icon with a picture of the program's own: the window's
// icon belongs to its program, and a system that lends no icons between
// processes would show the notification area nothing of it.
class TrayedWindowIcon final : public TQvtrayIcon {
 public:
  TrayedWindowIcon(Platform& platform, TTaskWnd& task, std::uint32_t id)
      : TQvtrayIcon(platform, task.Caption(), 0, task.Handle, id) {
    Icon = MakePicture(task);
  }
  ~TrayedWindowIcon() override {
    HideIcon();
    if (Icon != 0) platform_.windows.DestroyIcon(Icon);
    Icon = 0;
  }

 private:
  // The window's icon copied, else the first icon of its executable file,
  // else the system's application icon: never none where the system has one.
  IconHandle MakePicture(TTaskWnd& task) {
    if (const IconHandle copy = platform_.windows.CopyIcon(task.Icon().Handle)) return copy;
    const std::uint32_t processId = platform_.windows.GetWindowThreadProcessId(task.Handle);
    if (processId != 0) {
      if (const IconHandle fromFile = platform_.windows.ExtractProcessIcon(processId)) {
        return fromFile;
      }
    }
    return platform_.windows.CopyApplicationIcon();
  }
};

}  // namespace

bool IsShellWindow(IWindows& windows, WindowHandle window) {
  const std::string className = windows.GetClassName(window, kClassNameChars);
  return std::find(std::begin(kShellClasses), std::end(kShellClasses), className) !=
         std::end(kShellClasses);
}

std::uint32_t& TrayedWindowCounter() {
  static std::uint32_t counter = 0;
  return counter;
}

TTrayedWindows::TTrayedWindows(Platform& platform) : platform_(platform) {
  window_ = platform_.windows.CreateMessageWindow(
      [this](std::uint32_t message, WParam wParam, LParam lParam) {
        return WndProc(message, wParam, lParam);
      });
  watchdogBlock_ = platform_.kernel.OpenFileMapping(
      MapAccess::kWrite, WatchdogBlockName(platform_.system.GetCurrentProcessId()));
  if (watchdogBlock_) watchdogView_ = watchdogBlock_->MapViewOfFile(MapAccess::kWrite, 0, 0);
}

TTrayedWindows::~TTrayedWindows() {
  try {
    RestoreAll();
  } catch (...) {
    // Nothing may leave a destructor; the icons still go below.
  }
}

void TTrayedWindows::MinimizeWindowToTray(WindowHandle window) {
  FreeRetired();
  TTaskWnd task(platform_, window);
  const std::uint32_t id = ++TrayedWindowCounter();
  std::unique_ptr<TQvtrayIcon> icon = std::make_unique<TrayedWindowIcon>(platform_, task, id);
  icon->UseThread = true;
  icon->OnMouseDown = [this](TQvtrayIcon& sender, TMouseButton) { RestoreTrayedWindow(sender); };
  TQvtrayIcon& added = *icons_.emplace_back(std::move(icon));
  added.ShowIcon();
  // Listed before it is hidden: should the program die in between, the
  // window is shown again, which costs nothing.
  PublishToWatchdog();
  // Posted, in this order, to the window's own thread: a program that has
  // stopped answering must not hold up Corvelle's.
  platform_.windows.ShowWindowAsync(window, wnd::SW_MINIMIZE);
  platform_.windows.ShowWindowAsync(window, wnd::SW_HIDE);
}

void TTrayedWindows::RestoreTrayedWindow(TQvtrayIcon& icon) {
  const auto it = std::find_if(icons_.begin(), icons_.end(),
                               [&](const auto& listed) { return listed.get() == &icon; });
  if (it == icons_.end()) return;
  std::unique_ptr<TQvtrayIcon> taken = std::move(*it);
  icons_.erase(it);
  platform_.windows.ShowWindowAsync(taken->Wnd, wnd::SW_RESTORE);
  platform_.windows.BringWindowToTopAsync(taken->Wnd);
  PublishToWatchdog();
  // The icon leaves the notification area now; its object may be the one
  // whose window procedure is running this, so it is freed later.
  taken->HideIcon();
  retired_.push_back(std::move(taken));
  // Should the post fail, the next minimise or the end frees it.
  if (window_) platform_.windows.PostMessage(window_->Handle(), kFreeRetired, 0, 0);
}

void TTrayedWindows::RestoreAll() {
  while (!icons_.empty()) {
    icons_.front()->UseThread = false;
    RestoreTrayedWindow(*icons_.front());
  }
  FreeRetired();
}

void TTrayedWindows::AddIconsAgain() {
  FreeRetired();
  for (const auto& icon : icons_) icon->ShowIcon();
}

void TTrayedWindows::PublishToWatchdog() {
  if (!watchdogView_) return;
  std::vector<TrayedWindowRecord> records;
  records.reserve(icons_.size());
  for (const auto& icon : icons_) {
    records.push_back({icon->Wnd, platform_.windows.GetWindowThreadProcessId(icon->Wnd),
                       icon->Handle(), icon->IconID});
  }
  WriteTrayedWindows(std::span(watchdogView_->Data(), watchdogView_->Size()), records);
}

LResult TTrayedWindows::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == kFreeRetired) {
    FreeRetired();
    return 0;
  }
  return platform_.windows.DefWindowProc(window_ ? window_->Handle() : 0, message, wParam, lParam);
}

}  // namespace corvelle
