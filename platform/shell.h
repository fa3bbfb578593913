#pragma once
// Notify-icon calls and the detached one-shot workers that make them.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/notify_records.h"
#include "platform/types.h"

namespace corvelle {

class IShell {
 public:
  virtual ~IShell() = default;

  // Shell_NotifyIconA with the 88-byte record; true when it returned non-zero.
  virtual bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) = 0;

  // Runs `work` once on a new thread that nobody waits for. The work must
  // own everything it touches. Exceptions it throws are swallowed.
  virtual void StartWorker(std::function<void()> work) = 0;

  // ShellExecuteA; the outcome is not reported.
  virtual void ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                            std::string_view parameters, std::string_view directory,
                            int showCommand) = 0;
};

}  // namespace corvelle
