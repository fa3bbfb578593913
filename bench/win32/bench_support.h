#pragma once
// What every Wine timing program needs around its figures: the programs
// beside it, starting them, pumping while it waits, and giving up.

#include "platform/win32/win32_api.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/handles.h"

namespace corvelle::bench {

// `name` in this program's own folder.
inline std::string Beside(const std::string& name) {
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe);
  folder.resize(folder.find_last_of('\\') + 1);
  return folder + name;
}

// Says why, under this program's name, and ends it: a figure that cannot be
// measured is a failed run, never a figure.
[[noreturn]] inline void Fail(const std::string& text) {
  char exe[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string name(exe);
  name.erase(0, name.find_last_of('\\') + 1);
  name.erase(name.find_last_of('.') == std::string::npos ? name.size() : name.find_last_of('.'));
  std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
  std::exit(1);
}

struct Started {
  win32::UniqueProcess process;
  win32::UniqueThread thread;
};

inline Started Start(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    Fail("cannot start " + commandLine);
  }
  return {win32::UniqueProcess(info.hProcess), win32::UniqueThread(info.hThread)};
}

inline void Pump() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
}

// Waits for `event`, pumping this thread's messages: a notify-icon call of
// a started program may need them.
inline bool WaitPumping(HANDLE event, DWORD timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    const DWORD result = ::MsgWaitForMultipleObjects(1, &event, FALSE,
                                                     static_cast<DWORD>(left.count()), QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) return true;
    Pump();
  }
}

}  // namespace corvelle::bench
