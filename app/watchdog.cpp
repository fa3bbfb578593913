#include "app/watchdog.h"

#include "app/watchdog_block.h"

namespace corvelle {
namespace {

// PostMessage to this handle goes to every top-level window.
constexpr WindowHandle kBroadcast = 0xFFFF;
constexpr char kTaskbarCreated[] = "TaskbarCreated";

void ShowAgain(Platform& platform, const TrayedWindowRecord& record) {
  // A window handle is reused once its window is gone; the process ID makes
  // sure it is still the window that was hidden.
  if (record.window != 0 && platform.windows.IsWindow(record.window) &&
      platform.windows.GetWindowThreadProcessId(record.window) == record.processId) {
    platform.windows.ShowWindow(record.window, wnd::SW_RESTORE);
    platform.windows.BringWindowToTop(record.window);
  }
  NotifyIconData icon;
  icon.hWnd = record.iconWindow;
  icon.uID = record.iconId;
  platform.shell.NotifyIcon(nim::NIM_DELETE, icon);
}

}  // namespace

void RestoreAfterInstance(Platform& platform, bool endedNormally,
                          std::span<const std::byte> block) {
  if (endedNormally) return;
  for (const TrayedWindowRecord& record : ReadTrayedWindows(block)) ShowAgain(platform, record);
  const std::uint32_t taskbarCreated = platform.windows.RegisterWindowMessage(kTaskbarCreated);
  if (taskbarCreated != 0) platform.windows.PostMessage(kBroadcast, taskbarCreated, 0, 0);
}

}  // namespace corvelle
