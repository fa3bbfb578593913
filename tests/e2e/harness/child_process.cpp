/*
 * Starts and tracks Windows processes for end-to-end tests. RunningProcesses reads the system's
 * process list through a Toolhelp snapshot, and ProcessesStartedBy filters that list by parent and
 * executable name. ChildProcess builds a command line with Quote, starts the program with
 * CreateProcessW and keeps only the process handle and id. It ends a process that is still running
 * when it is destroyed, and Running, Wait and Kill all poll or wait on that one handle.
 */
#include "tests/e2e/harness/child_process.h"

#include <tlhelp32.h>

#include <stdexcept>

#include "tests/e2e/harness/paths.h"

namespace corvelle::e2e {
namespace {

// The C runtime's rules: backslashes are literal unless they precede a quote.
std::string Quote(const std::string& argument) {
  // An argument with no space, tab or quote goes through unchanged. An empty one must be quoted,
  // or it would vanish from the command line and shift every later argument.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and one more escapes the quote: for a\"b the one
    // backslash becomes three, giving "a\\\"b". Backslashes anywhere else are copied unchanged.
    if (c == '"') backslashes = backslashes * 2 + 1;
    result.append(backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, '\\');
  return result + "\"";
}

}  // namespace

std::optional<std::vector<RunningProcess>> RunningProcesses() {
  const win32::UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // Returns nothing rather than an empty list, so a caller can tell a failed read from a list with
  // no processes.
  if (!snapshot) return std::nullopt;
  std::vector<RunningProcess> processes;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
       more = ::Process32Next(snapshot.get(), &entry)) {
    processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  return processes;
}

std::vector<std::uint32_t> ProcessesStartedBy(std::uint32_t parentPid, std::string_view exeName) {
  const std::string name(exeName);
  std::vector<std::uint32_t> found;
  // A list that cannot be read counts as no matches, so the result is then empty.
  for (const RunningProcess& process : RunningProcesses().value_or(std::vector<RunningProcess>{})) {
    if (process.parentPid == parentPid && ::lstrcmpiA(process.exeName.c_str(), name.c_str()) == 0) {
      found.push_back(process.pid);
    }
  }
  return found;
}

bool ProcessEnded(const win32::UniqueProcess& process) {
  // A zero timeout only polls. A wait that fails also reports the process as not ended.
  return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

std::string ChildProcess::CommandLine(const std::string& exePath,
                                      const std::vector<std::string>& arguments) {
  std::string line = Quote(exePath);
  for (const std::string& argument : arguments) line += " " + Quote(argument);
  return line;
}

ChildProcess::ChildProcess(const std::string& exePath, const std::vector<std::string>& arguments) {
  std::wstring commandLine = Widen(CommandLine(exePath, arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // The path is given as the program to run and also, quoted, as the first word of the command
  // line, whose buffer must be writable because CreateProcessW may change it in place. No handles
  // are inherited and no creation flags are set.
  if (!::CreateProcessW(Widen(exePath).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info)) {
    throw std::runtime_error("cannot start " + exePath + ": error " +
                             std::to_string(::GetLastError()));
  }
  ::CloseHandle(info.hThread);
  // The thread handle is closed because nothing here uses it; only the process handle is kept,
  // owned by process_.
  process_.reset(info.hProcess);
  pid_ = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
  // Kill's own bounded wait keeps destruction to about five seconds even for a process that will
  // not end.
  if (process_ && Running()) Kill();
}

bool ChildProcess::Running() const {
  return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<std::uint32_t> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  // A timeout or a failed wait gives nothing; only an ended process yields a code.
  if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

void ChildProcess::Kill() {
  // The forced end uses exit code 1. The wait of at most five seconds lets the process be gone
  // before the caller goes on, and its result is not checked.
  if (!process_) return;
  ::TerminateProcess(process_.get(), 1);
  ::WaitForSingleObject(process_.get(), 5000);
}

}  // namespace corvelle::e2e
