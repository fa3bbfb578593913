#pragma once
// TTaskbarBroadcast: tells the programs that are already running that the
// taskbar was created, as the shell does when it re-creates the taskbar, so
// that they add their icons again; and remembers for a while which programs
// were told, so that their answering adds can be told from ordinary ones.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace corvelle {

inline constexpr char TaskbarCreatedMessageName[] = "TaskbarCreated";
// How long after a broadcast an add of a program that was told counts as its
// answer. Generous: a busy program answers when it next fetches messages.
inline constexpr std::uint32_t TaskbarBroadcastAnswerMs = 10000;

class TTaskbarBroadcast {
 public:
  // `ownProcessId`: this program's process, whose windows are never told —
  // its main window takes "TaskbarCreated" for a restart of the shell.
  TTaskbarBroadcast(Platform& platform, std::uint32_t ownProcessId);

  // Posts "TaskbarCreated" to every top-level window of every other process
  // and starts the answer period. Returns the number of windows told.
  int Post();

  // Whether an add made now by a window of `processId` may answer the last
  // broadcast: that process was told, and the answer period is not over.
  bool MayAnswer(std::uint32_t processId);

 private:
  Platform& platform_;
  std::uint32_t ownProcessId_;
  std::vector<std::uint32_t> toldProcesses_;  // sorted; empty outside the period
  std::uint32_t postedAt_ = 0;
};

}  // namespace corvelle
