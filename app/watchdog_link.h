#pragma once
// The running instance's side of its watchdog: a small program of its own,
// corvelle-watchdog.exe beside corvelle.exe, that waits for the instance to
// end. Should the instance end without its normal exit (killed, crashed, ended
// by a failed update), the watchdog shows every window it had sent to the tray
// again and tells the programs that the taskbar was re-created, so that the
// icons it held back come back; after a normal exit it only ends too.
//
// The watchdog holds neither the mutex "Corvelle" nor the instance marker, so
// it never keeps a later start from running.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/process_contracts.h"

namespace corvelle {

class TWatchdogLink {
 public:
  // Makes the block and the event (WatchdogBlockName, WatchdogEndEventName)
  // and starts the watchdog from `folder`. Without them, or when the watchdog
  // cannot start (its file missing), the instance runs unguarded, as before.
  TWatchdogLink(Platform& platform, const std::string& folder);
  TWatchdogLink(const TWatchdogLink&) = delete;
  TWatchdogLink& operator=(const TWatchdogLink&) = delete;
  // Lets go of the block and the event; the watchdog keeps its own handles.
  ~TWatchdogLink();

  bool Watching() const { return watchdog_ != nullptr; }

  // The instance ends normally: the watchdog is told so and waited for.
  void EndedNormally();

 private:
  Platform& platform_;
  std::unique_ptr<IFileMapping> block_;
  std::unique_ptr<IEvent> ended_;
  std::unique_ptr<IProcess> watchdog_;
};

}  // namespace corvelle
