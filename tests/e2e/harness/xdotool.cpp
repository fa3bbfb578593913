/*
 * Runs xdotool through Wine's Unix shell and learns its exit code from a file the shell writes and
 * the test polls for; TypeKeys uses it to send keys to the focused X window.
 */
#include "tests/e2e/harness/xdotool.h"

#include <algorithm>
#include <fstream>

#include "tests/e2e/harness/child_process.h"
#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {

bool Xdotool(const std::vector<std::string>& arguments) {
  static int runs = 0;
  const std::string result = "/tmp/corvelle-xdotool-" + std::to_string(::GetCurrentProcessId()) +
                             "-" + std::to_string(++runs);
  std::string command = "timeout 10 xdotool";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  // The code goes to a .tmp file first and is renamed into place, so the polled file never appears
  // half written.
  command += " >/dev/null 2>&1; echo $? >" + result + ".tmp && mv " + result + ".tmp " + result;
  ChildProcess shell("Z:\\bin\\sh", {"-c", command});

  // Z: is Wine's drive for the Unix root, so /tmp/x becomes Z:\tmp\x.
  std::string windowsPath = "Z:" + result;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  std::string exitCode;
  const bool finished = WaitUntil([&] {
    std::ifstream file(windowsPath);
    return file && std::getline(file, exitCode);
  });
  ::DeleteFileA(windowsPath.c_str());
  return finished && exitCode == "0";
}

bool TypeKeys(HWND foreground, const std::string& title, const std::string& keys) {
  ::SetForegroundWindow(foreground);
  // The Wine desktop window is tried first, then the window titled `title`; the first search that
  // succeeds ends the attempt.
  for (const std::string& name : {std::string("Wine desktop"), title}) {
    if (Xdotool({"search", "--name", name, "windowfocus", "--sync", "key", keys})) return true;
  }
  return false;
}

}  // namespace corvelle::e2e
