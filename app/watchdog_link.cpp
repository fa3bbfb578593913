#include "app/watchdog_link.h"

#include <span>
#include <string>

#include "app/watchdog_block.h"
#include "support/utils.h"

namespace corvelle {

TWatchdogLink::TWatchdogLink(Platform& platform, const std::string& folder) : platform_(platform) {
  const std::uint32_t processId = platform_.system.GetCurrentProcessId();
  block_ = platform_.kernel.CreateFileMapping(WatchdogBlockName(processId), WatchdogBlockSize);
  // A block of that name that is already there is a watchdog's of an earlier
  // instance with the same process ID, still at work: it is not ours to fill.
  if (!block_ || block_->AlreadyExisted()) return;
  {
    const auto view = block_->MapViewOfFile(MapAccess::kWrite, 0, 0);
    if (!view) return;
    WriteTrayedWindows(std::span(view->Data(), view->Size()), {});
  }
  ended_ = platform_.kernel.CreateEvent(WatchdogEndEventName(processId), true, false);
  if (!ended_ || ended_->AlreadyExisted()) return;
  watchdog_ = platform_.shell.StartProcess(JoinPath(folder, WatchdogExeName),
                                           std::to_string(processId), folder);
}

TWatchdogLink::~TWatchdogLink() = default;

void TWatchdogLink::EndedNormally() {
  if (!watchdog_) return;
  // On the window thread: what is sent to its windows meanwhile is answered.
  if (ended_->SetEvent()) watchdog_->WaitAnswering(WatchdogEndWaitMs);
  watchdog_.reset();
}

}  // namespace corvelle
