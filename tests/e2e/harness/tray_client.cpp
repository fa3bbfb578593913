/*
 * Starts the tray client with a log file, learns its window handles from the log, sends it
 * commands as WM_COPYDATA and closes it with WM_CLOSE; every wait on its log gives up once the
 * process has ended.
 */
#include "tests/e2e/harness/tray_client.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/paths.h"

namespace corvelle::e2e {
namespace {

constexpr ULONG_PTR kCommandMagic = 0x54434D44;  // 'TCMD', as the client expects

}  // namespace

TrayClient::TrayClient(const std::vector<std::string>& commands, const std::string& exePath) {
  std::vector<std::string> arguments{"/log", log_.Path()};
  arguments.insert(arguments.end(), commands.begin(), commands.end());
  // These come after the caller's commands, so the logged echo shows that all of them have run;
  // "wait" keeps the client alive for later commands.
  arguments.push_back("echo started");
  arguments.push_back("wait");
  process_.emplace(exePath.empty() ? ToolPath(ClientName()) : exePath, arguments);
  if (!WaitForLine("echo started")) {
    throw std::runtime_error("trayclient did not start; its log:" + log_.Dump());
  }
}

TrayClient::~TrayClient() {
  if (process_ && process_->Running()) Quit(std::chrono::seconds(2));
  process_.reset();  // kills it by handle if it is still there
}

bool TrayClient::Run(const std::string& command) {
  const HWND main = win32::ToHwnd(Window("main"));
  // The command goes without a terminator, its length in cbData, tagged with the magic number the
  // client checks.
  COPYDATASTRUCT block{kCommandMagic, static_cast<DWORD>(command.size()),
                       const_cast<char*>(command.data())};
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block), SMTO_NORMAL,
                             10000, &answer)) {
    return false;
  }
  // A send that fails or passes its 10-second bound gives false, as does any answer other than 1.
  return answer == 1;
}

std::vector<std::string> TrayClient::Lines() const { return log_.Lines(); }

std::optional<std::string> TrayClient::WaitForLine(std::string_view prefix,
                                                   std::chrono::milliseconds timeout) const {
  return log_.WaitForLine(prefix, timeout, [this] { return process_->Running(); });
}

WindowHandle TrayClient::Window(std::string_view name) const {
  const std::string prefix = "window " + std::string(name) + " hwnd=";
  const std::optional<std::string> line = WaitForLine(prefix);
  if (!line) throw std::runtime_error("trayclient made no window " + std::string(name));
  // The handle is the hex text after the prefix: "window main hwnd=1006a" gives 0x1006A.
  return static_cast<WindowHandle>(std::strtoul(line->c_str() + prefix.size(), nullptr, 16));
}

std::optional<std::uint32_t> TrayClient::Quit(std::chrono::milliseconds timeout) {
  if (process_->Running()) {
    ::PostMessageA(win32::ToHwnd(Window("main")), WM_CLOSE, 0, 0);
  }
  return process_->Wait(timeout);
}

}  // namespace corvelle::e2e
