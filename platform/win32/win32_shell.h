#pragma once
// Notify-icon calls through shell32, and detached one-shot worker threads.

#include "platform/shell.h"

namespace corvelle::win32 {

class Win32Shell final : public IShell {
 public:
  bool NotifyIcon(std::uint32_t message, const NotifyIconData& data) override;
  bool SetNotifyVersion(WindowHandle window, std::uint32_t id, std::uint32_t version) override;
  void StartWorker(std::function<void()> work) override;
  bool ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                    std::string_view parameters, std::string_view directory,
                    int showCommand) override;
  std::unique_ptr<IProcess> StartProcess(std::string_view file, std::string_view parameters,
                                         std::string_view directory) override;
};

}  // namespace corvelle::win32
