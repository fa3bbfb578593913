#pragma once
// The tray client's state and the commands that act on it: its windows, the
// icons it holds, its threads, its libraries and the shared block.

#include "platform/win32/win32_api.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/handles.h"
#include "tools/trayclient_commands.h"
#include "tools/trayclient_log.h"
#include "tools/trayclient_windows.h"

namespace corvelle::trayclient {

class Client final : public IWindowMessages {
 public:
  Client();
  ~Client() override;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Log log;

  // Logs "ready" and makes the window "main". Throws std::runtime_error.
  void Start();

  // Runs one command; a failure is logged and answered false.
  bool RunLine(const std::string& line);

  bool quitting() const { return quitting_; }

  LRESULT OnWindowMessage(ClientWindow& window, UINT message, WPARAM wParam,
                          LPARAM lParam) override;

 private:
  void Run(const Command& command);
  HWND Window(const std::string& name) const;
  void MakeWindow(const Command& command);
  void Notify(const Command& command, DWORD message);
  void Track(const Command& command, DWORD message);
  void AddAgain(const std::string& winName);
  void MakeCall(const Command& command, DWORD message);
  BOOL Call(const std::string& via, bool wide, DWORD message, void* data);
  void Join();
  void FreeLib(const Command& command);
  void Hook(const Command& command);
  void SpoilEntry();
  void Block(const Command& command);
  void Post(const Command& command);
  void HotKey(const Command& command);
  void Echo(const Command& command);
  // In trayclient_forge.cpp.
  void Forge(const Command& command);
  void Wait(const Command& command);
  bool IsDialogMessageOfOurs(MSG& msg);

  const UINT taskbarCreated_;
  bool quitting_ = false;
  std::map<std::string, HWND> windows_;
  std::map<std::string, Command> icons_;
  std::vector<std::unique_ptr<ClientWindow>> windows_owned_;
  // After the windows, so that they go first: one may be owned by a window.
  std::vector<win32::UniqueWindow> dialogs_;
  win32::UniqueModule dll_;
  win32::UniqueModule hook_;
  win32::UniqueMapping block_;
  LRESULT copyDataAnswer_ = FALSE;
  std::vector<std::thread> threads_;
};

// This program's path and its folder (with the trailing separator).
std::string ExePath();
std::string ExeFolder();

}  // namespace corvelle::trayclient
