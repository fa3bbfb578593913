#include "tray/taskbar_broadcast.h"

#include <algorithm>

namespace corvelle {

TTaskbarBroadcast::TTaskbarBroadcast(Platform& platform, std::uint32_t ownProcessId)
    : platform_(platform), ownProcessId_(ownProcessId) {}

int TTaskbarBroadcast::Post() {
  IWindows& windows = platform_.windows;
  const std::uint32_t message = windows.RegisterWindowMessage(TaskbarCreatedMessageName);
  toldProcesses_.clear();
  if (message == 0) return 0;
  postedAt_ = platform_.timers.TickCount();
  int told = 0;
  // Posted one by one rather than broadcast: a broadcast would reach this
  // program's own main window too. A window that died meanwhile just fails.
  for (const WindowHandle window : windows.EnumWindows()) {
    const std::uint32_t processId = windows.GetWindowThreadProcessId(window);
    if (processId == 0 || processId == ownProcessId_) continue;
    if (!windows.PostMessage(window, message, 0, 0)) continue;
    ++told;
    const auto at = std::lower_bound(toldProcesses_.begin(), toldProcesses_.end(), processId);
    if (at == toldProcesses_.end() || *at != processId) toldProcesses_.insert(at, processId);
  }
  return told;
}

bool TTaskbarBroadcast::MayAnswer(std::uint32_t processId) {
  if (toldProcesses_.empty()) return false;
  // Unsigned difference: right across the tick count's wrap.
  if (platform_.timers.TickCount() - postedAt_ >= TaskbarBroadcastAnswerMs) {
    toldProcesses_.clear();
    return false;
  }
  return std::binary_search(toldProcesses_.begin(), toldProcesses_.end(), processId);
}

}  // namespace corvelle
