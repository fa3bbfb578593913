// trayclient.exe: a scriptable tray client for the Wine tests.
//
//   trayclient.exe [/log FILE] [/script FILE] [COMMAND]...
//
// Each COMMAND argument is one command; a script file holds one per line
// (blank lines and lines starting with '#' are skipped). Commands run in
// the order they are given. A command is a verb followed
// by key=value options; a value with spaces goes in double quotes. Numbers are
// decimal or 0x-hexadecimal.
//
//   window NAME [owner=NAME] [title=TEXT] [visible=0|1] [dialog=0|1]
//       A top-level window (a dialog box from a template when dialog=1),
//       owned by an earlier window when owner= is given. The window "main"
//       exists from the start.
//   add | modify | delete | setversion
//       [win=NAME] [id=N] [flags=N] [tip=TEXT] [msg=N] [api=A|W] [size=N]
//       [icon=app|info|warning|question|error|none|solid|N] [via=exe|dll|proc] [version=N]
//       [rgb=0xRRGGBB] [side=N]
//       One notify-icon call. Defaults: win=main id=1 flags=7 (message, icon,
//       tip) msg=0x8001 icon=app api=A, size = the first-version record of
//       the API (88 for A, 152 for W; 488/504/508 and 936/952/956 are the
//       later ones). via=exe calls from this program's import table, via=dll
//       from trayclient_dll.dll's (trayclient_dll64.dll's in the 64-bit
//       trayclient64.exe), via=proc through GetProcAddress.
//       setversion declares version=N (NIM_SETVERSION); the first-version
//       records end before uVersion, so it needs the second version's size
//       or more (488 for A, 936 for W; 504 and 952 in trayclient64.exe).
//       icon=solid is an opaque square of the colour rgb (default 0xFF0000)
//       and side pixels a side (default 16), made by the client.
//       thread=1 makes the call on a thread of its own and goes on at once;
//       its "notify" line comes when the call returns.
//   join                                        Waits for every thread=1 call.
//   freelib name=FILE [max=N] [after=MS]
//       After MS milliseconds (default 0), FreeLibrary on the loaded module
//       FILE until it is gone, at most N times (default 16).
//   hookon | hookoff [thread=1]
//       Loads Razido.dll (Razido64.dll in trayclient64.exe) from this
//       program's folder and calls its export;
//       thread=1 calls it on a thread of its own that ends right after.
//   spoilentry
//       Puts a relative jump at the start of this process's Shell_NotifyIconW,
//       as some other patcher might, so that it can no longer be redirected.
//       The program must make no wide notify call afterwards.
//   block [win=NAME] [answer=N]
//       Creates (or opens) the shared block "it649233" and writes the
//       window's handle into it; the block stays open until the program ends.
//       WM_COPYDATA that is not a command is then answered N (default 1).
//   post hwnd=N msg=N [wparam=N] [lparam=N]     PostMessageA to any window.
//   hotkey mods=N key=N [id=N]
//       Registers a global hot key (RegisterHotKey's modifiers and virtual
//       key) for "main", held until the program ends.
//   forge [win=NAME] [hwnd=N] [count=N] [id=N] [message=N] [size=N] [thread=1]
//       Sends COUNT reports (default 1) to the window that the shared block
//       "it649233" names, as the hook library sends them but with no
//       notify-icon call behind them: notify records of `message` (default
//       0, NIM_ADD) naming window NAME (default main), or the handle N
//       whatever it is, with the IDs id
//       (default 1), id+1, ...; `size` bytes of each (default 160, fewer make
//       malformed reports). thread=1 sends them from a thread of its own
//       (join waits for it).
//   echo TEXT...                                Logs TEXT (a marker).
//   sleep MS                                    Blocks, for scripts only.
//   wait [event=NAME] [max=MS]
//       Pumps messages until WM_CLOSE reaches "main", a "quit" command
//       arrives, the named event is set, or MS milliseconds pass.
//   quit                                        Ends at once.
//
// While the program runs, a WM_COPYDATA sent to "main" with dwData 0x54434D44
// ('TCMD') and a command line as data runs that command; the answer is 1 when
// it succeeded, 0 when not.
//
// The log (stdout without /log) gets one line per event, written through at
// once so that a test can read it while the program runs:
//   ready pid=N exe=PATH
//   window NAME hwnd=0xHHHHHHHH
//   notify VERB win=NAME id=N api=A size=N via=exe result=0|1 ms=N
//       (ms: how long the call took, for tests of bounded waits)
//   post result=0|1
//   freelib name=FILE freed=N loaded=0|1
//   hook VERB result=0|1
//   spoilentry result=0|1
//   block result=0|1 existed=0|1
//   copydata win=NAME data=N size=N id=N      a WM_COPYDATA that is no command
//   callback win=NAME msg=0xHHHH wparam=N lparam=N   every message >= WM_USER
//   taskbarcreated win=NAME
//       "TaskbarCreated" reached the window; as real programs do, the client
//       then adds again every icon it added in that window's name and has
//       not deleted since (each logged as a "notify add" line).
//   forge win=NAME count=N answered=N kept=N ms=N
//       once a forge has sent its reports: how many were answered, how many
//       of them 1, and the longest wait for an answer
//   echo TEXT
//   error TEXT                                        a command that failed
//   exit code=N

#include "platform/win32/win32_api.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/strings.h"
#include "tools/trayclient_client.h"
#include "tools/trayclient_commands.h"

namespace {

using corvelle::win32::Narrow;
using corvelle::win32::Widen;

std::vector<std::string> Arguments() {
  int count = 0;
  const corvelle::win32::UniqueArgv arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> result;
  if (!arguments) return result;
  for (int i = 1; i < count; ++i) result.push_back(Narrow(arguments.get()[i]));
  return result;
}

std::vector<std::string> ReadScript(const std::string& path) {
  const corvelle::win32::UniqueFile file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw std::runtime_error("cannot read script " + path);
  return corvelle::trayclient::ScriptLines(corvelle::win32::ReadAll(file.get()));
}

}  // namespace

int main() {
  corvelle::trayclient::Client client;
  std::vector<std::string> commands;
  try {
    const std::vector<std::string> arguments = Arguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if ((arguments[i] == "/log" || arguments[i] == "/script") && i + 1 < arguments.size()) {
        if (arguments[i] == "/log") {
          client.log.Open(arguments[++i]);
        } else {
          for (auto& line : ReadScript(arguments[++i])) commands.push_back(line);
        }
        continue;
      }
      commands.push_back(arguments[i]);
    }
    client.Start();
  } catch (const std::exception& error) {
    client.log.Line(std::string("error ") + error.what());
    client.log.Line("exit code=2");
    return 2;
  }
  int failures = 0;
  for (const std::string& command : commands) {
    if (client.quitting()) break;
    if (!client.RunLine(command)) ++failures;
  }
  const int code = failures == 0 ? 0 : 1;
  client.log.Line("exit code=" + std::to_string(code));
  return code;
}
