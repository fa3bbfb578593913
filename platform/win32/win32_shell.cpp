#include "platform/win32/win32_shell.h"

#include "platform/win32/win32_api.h"

#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "platform/win32/handle_cast.h"

namespace corvelle::win32 {

#ifndef _WIN64
static_assert(NOTIFYICONDATAA_V1_SIZE == NotifyIconData::kSize);
#endif

bool Win32Shell::NotifyIcon(std::uint32_t message, const NotifyIconData& data) {
  // Field by field: on x86-64 the system's record has 64-bit handles, while
  // the first-version size keeps the shell reading only these fields.
  NOTIFYICONDATAA record{};
  record.cbSize = NOTIFYICONDATAA_V1_SIZE;
  record.hWnd = ToHwnd(data.hWnd);
  record.uID = data.uID;
  record.uFlags = data.uFlags;
  record.uCallbackMessage = data.uCallbackMessage;
  record.hIcon = ToHicon(data.hIcon);
  std::memcpy(record.szTip, data.szTip, sizeof data.szTip);
  record.szTip[sizeof data.szTip - 1] = '\0';
  return ::Shell_NotifyIconA(message, &record) != FALSE;
}

void Win32Shell::StartWorker(std::function<void()> work) {
  try {
    std::thread([work = std::move(work)] {
      try {
        work();
      } catch (...) {
        // A worker's outcome is never observed, and an exception must not
        // end the program.
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread could be made: the call is lost, as a failed call would be.
  }
}

void Win32Shell::ShellExecute(WindowHandle owner, std::string_view verb, std::string_view file,
                              std::string_view parameters, std::string_view directory,
                              int showCommand) {
  const std::string verbText(verb);
  const std::string fileText(file);
  const std::string parametersText(parameters);
  const std::string directoryText(directory);
  ::ShellExecuteA(ToHwnd(owner), verbText.c_str(), fileText.c_str(),
                  parametersText.empty() ? nullptr : parametersText.c_str(),
                  directoryText.empty() ? nullptr : directoryText.c_str(), showCommand);
}

}  // namespace corvelle::win32
