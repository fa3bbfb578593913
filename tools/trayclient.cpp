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
//       [icon=app|info|warning|question|error|none|N] [via=exe|dll|proc] [version=N]
//       One notify-icon call. Defaults: win=main id=1 flags=7 (message, icon,
//       tip) msg=0x8001 icon=app api=A, size = the first-version record of
//       the API (88 for A, 152 for W; 488/504/508 and 936/952/956 are the
//       later ones). via=exe calls from this program's import table, via=dll
//       from trayclient_dll.dll's (trayclient_dll64.dll's in the 64-bit
//       trayclient64.exe), via=proc through GetProcAddress.
//       setversion declares version=N (NIM_SETVERSION); the first-version
//       records end before uVersion, so it needs the second version's size
//       or more (488 for A, 936 for W; 504 and 952 in trayclient64.exe).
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
//   echo TEXT
//   error TEXT                                        a command that failed
//   exit code=N

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/strings.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/window_base.h"

namespace {

using corvelle::win32::FromHwnd;
using corvelle::win32::Narrow;
using corvelle::win32::ToHwnd;
using corvelle::win32::Widen;

constexpr ULONG_PTR kCommandMagic = 0x54434D44;
// The libraries of this program's own bitness (the 64-bit build is
// trayclient64.exe).
constexpr bool k64Bit = sizeof(void*) == 8;
constexpr const char* kClientDll = k64Bit ? "trayclient_dll64.dll" : "trayclient_dll.dll";
constexpr const char* kHookLibrary = k64Bit ? "Razido64.dll" : "Razido.dll";
constexpr UINT kDefaultCallback = WM_APP + 1;

// ---------------------------------------------------------------- text

std::string Hex(std::uintptr_t value, int width = 8) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llx", width, static_cast<unsigned long long>(value));
  return text;
}

// ---------------------------------------------------------------- log

class Log {
 public:
  void Open(const std::string& path) {
    file_ = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open log " + path);
  }
  ~Log() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }

  // One write per line: a reader never sees half a line.
  void Line(const std::string& text) {
    const std::string line = text + "\n";
    DWORD written = 0;
    if (file_ != INVALID_HANDLE_VALUE) {
      ::WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } else {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fflush(stdout);
    }
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// ---------------------------------------------------------------- commands

struct Command {
  std::string verb;
  std::vector<std::string> words;  // after the verb, without key=value options
  std::map<std::string, std::string> options;

  std::string Text(const std::string& key, const std::string& fallback = {}) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
  }
  std::uint32_t Number(const std::string& key, std::uint32_t fallback) const {
    auto it = options.find(key);
    if (it == options.end()) return fallback;
    return ParseNumber(it->second);
  }
  bool Has(const std::string& key) const { return options.count(key) != 0; }

  static std::uint32_t ParseNumber(const std::string& text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0') throw std::runtime_error("not a number: " + text);
    return static_cast<std::uint32_t>(value);
  }
};

Command Parse(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  bool any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) tokens.push_back(token);
      token.clear();
      any = false;
    } else {
      token += c;
      any = true;
    }
  }
  if (any) tokens.push_back(token);
  Command command;
  if (tokens.empty()) return command;
  command.verb = tokens[0];
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::size_t equals = tokens[i].find('=');
    if (equals == std::string::npos || command.verb == "echo") {
      command.words.push_back(tokens[i]);
    } else {
      command.options[tokens[i].substr(0, equals)] = tokens[i].substr(equals + 1);
    }
  }
  return command;
}

// ---------------------------------------------------------------- windows

class Client;

class ClientWindow final : public corvelle::win32::WindowBase {
 public:
  ClientWindow(Client& client, std::string name, HWND owner, const std::string& title, bool visible)
      : client_(client), name_(std::move(name)) {
    Create({.className = "TrayClientWindow",
            .title = title.c_str(),
            .style = WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0u),
            .parent = owner,
            .x = CW_USEDEFAULT,
            .y = CW_USEDEFAULT,
            .width = 240,
            .height = 120});
  }
  ~ClientWindow() override { Destroy(); }
  const std::string& name() const { return name_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  Client& client_;
  std::string name_;
};

INT_PTR CALLBACK DialogProcedure(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// A modeless dialog box from an in-memory template: the kind of window whose
// owner chain the program walks.
HWND CreateDialogWindow(HWND owner, const std::string& title, bool visible) {
  struct alignas(4) Template {
    DLGTEMPLATE header;
    WORD menu, windowClass;
    wchar_t title[64];
  } dialog{};
  dialog.header.style =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (visible ? WS_VISIBLE : 0u);
  dialog.header.cx = 120;
  dialog.header.cy = 60;
  const std::wstring wide = Widen(title);
  wcsncpy(dialog.title, wide.c_str(), 63);
  return ::CreateDialogIndirectParamW(corvelle::win32::ThisModule(), &dialog.header, owner,
                                      &DialogProcedure, 0);
}

// ---------------------------------------------------------------- client

using NotifyFn = BOOL(WINAPI*)(DWORD, void*);
using DllNotifyFn = BOOL (*)(DWORD, void*);

class Client {
 public:
  Client() : taskbarCreated_(::RegisterWindowMessageA("TaskbarCreated")) {}

  Log log;

  void Start() {
    log.Line("ready pid=" + std::to_string(::GetCurrentProcessId()) + " exe=" + ExePath());
    Run(Parse("window main title=trayclient"));
  }

  // Runs one command; a failure is logged and answered false.
  bool RunLine(const std::string& line) {
    try {
      Run(Parse(line));
      return true;
    } catch (const std::exception& error) {
      log.Line(std::string("error ") + error.what() + " in: " + line);
      return false;
    }
  }

  bool quitting() const { return quitting_; }

  LRESULT OnWindowMessage(ClientWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated_) {
      log.Line("taskbarcreated win=" + window.name());
      AddAgain(window.name());
      return 0;
    }
    if (message == WM_COPYDATA && window.name() == "main") {
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (block->dwData != kCommandMagic || block->lpData == nullptr) {
        std::int32_t id = 0;
        if (block->lpData != nullptr && block->cbData >= 20) {
          std::memcpy(&id, static_cast<const char*>(block->lpData) + 16, sizeof id);
        }
        log.Line("copydata win=" + window.name() + " data=" + std::to_string(block->dwData) +
                 " size=" + std::to_string(block->cbData) + " id=" + std::to_string(id));
        return copyDataAnswer_;
      }
      return RunLine(std::string(static_cast<const char*>(block->lpData), block->cbData));
    }
    if (message == WM_CLOSE && window.name() == "main") {
      quitting_ = true;
      return 0;
    }
    if (message >= WM_USER) {
      log.Line("callback win=" + window.name() + " msg=" + Hex(message, 4) +
               " wparam=" + std::to_string(wParam) + " lparam=" + std::to_string(lParam));
      return 0;
    }
    return ::DefWindowProcA(window.hwnd(), message, wParam, lParam);
  }

 private:
  void Run(const Command& command) {
    const std::string& verb = command.verb;
    if (verb.empty()) return;
    if (verb == "window") return MakeWindow(command);
    if (verb == "add") return Notify(command, NIM_ADD);
    if (verb == "modify") return Notify(command, NIM_MODIFY);
    if (verb == "delete") return Notify(command, NIM_DELETE);
    if (verb == "setversion") return Notify(command, NIM_SETVERSION);
    if (verb == "join") return Join();
    if (verb == "freelib") return FreeLib(command);
    if (verb == "hookon" || verb == "hookoff") return Hook(command);
    if (verb == "block") return Block(command);
    if (verb == "spoilentry") return SpoilEntry();
    if (verb == "post") return Post(command);
    if (verb == "hotkey") return HotKey(command);
    if (verb == "echo") return Echo(command);
    if (verb == "sleep") return ::Sleep(Command::ParseNumber(Word(command, 0)));
    if (verb == "wait") return Wait(command);
    if (verb == "quit") {
      quitting_ = true;
      return;
    }
    throw std::runtime_error("unknown command " + verb);
  }

  static const std::string& Word(const Command& command, std::size_t index) {
    if (index >= command.words.size()) throw std::runtime_error(command.verb + ": missing word");
    return command.words[index];
  }

  HWND Window(const std::string& name) const {
    auto it = windows_.find(name);
    if (it == windows_.end()) throw std::runtime_error("no window " + name);
    return it->second;
  }

  void MakeWindow(const Command& command) {
    const std::string& name = Word(command, 0);
    if (windows_.count(name)) throw std::runtime_error("window exists: " + name);
    const HWND owner = command.Has("owner") ? Window(command.Text("owner")) : nullptr;
    const std::string title = command.Text("title", name);
    const bool visible = command.Number("visible", 0) != 0;
    HWND hwnd = nullptr;
    if (command.Number("dialog", 0) != 0) {
      hwnd = CreateDialogWindow(owner, title, visible);
      if (hwnd == nullptr) throw std::runtime_error("CreateDialogIndirectParamW failed");
      dialogs_.emplace_back(hwnd);
    } else {
      auto window = std::make_unique<ClientWindow>(*this, name, owner, title, visible);
      hwnd = window->hwnd();
      windows_owned_.push_back(std::move(window));
    }
    windows_[name] = hwnd;
    log.Line("window " + name + " hwnd=" + Hex(FromHwnd(hwnd)));
  }

  void Notify(const Command& command, DWORD message) {
    Command alone = command;
    alone.options.erase("thread");
    if (command.Number("thread", 0) == 0) {
      MakeCall(alone, message);
      return Track(alone, message);
    }
    Track(alone, message);
    threads_.emplace_back([this, alone, message] {
      try {
        MakeCall(alone, message);
      } catch (const std::exception& error) {
        log.Line(std::string("error ") + error.what());
      }
    });
  }

  // The icons the client holds, by window and ID: their last add.
  void Track(const Command& command, DWORD message) {
    const std::string key =
        command.Text("win", "main") + "/" + std::to_string(command.Number("id", 1));
    if (message == NIM_ADD) icons_[key] = command;
    if (message == NIM_DELETE) icons_.erase(key);
  }

  // After "TaskbarCreated": the window's icons are added again.
  void AddAgain(const std::string& winName) {
    for (const auto& [key, command] : icons_) {
      if (command.Text("win", "main") != winName) continue;
      try {
        MakeCall(command, NIM_ADD);
      } catch (const std::exception& error) {
        log.Line(std::string("error ") + error.what() + " adding " + key + " again");
      }
    }
  }

  void MakeCall(const Command& command, DWORD message) {
    const std::string api = command.Text("api", "A");
    const std::string via = command.Text("via", "exe");
    const bool wide = api == "W";
    if (!wide && api != "A") throw std::runtime_error("api must be A or W");
    const std::uint32_t size =
        command.Number("size", wide ? NOTIFYICONDATAW_V1_SIZE : NOTIFYICONDATAA_V1_SIZE);
    const std::string winName = command.Text("win", "main");
    const HWND hwnd = Window(winName);
    const UINT id = command.Number("id", 1);
    const UINT flags = command.Number("flags", NIF_MESSAGE | NIF_ICON | NIF_TIP);
    const UINT callback = command.Number("msg", kDefaultCallback);
    const HICON icon = Icon(command.Text("icon", "app"));
    const std::string tip = command.Text("tip");
    const UINT version = command.Number("version", 0);

    // The full record of the newest version: the shell reads only the first
    // cbSize bytes, so a smaller size is the matching older record.
    BOOL result = FALSE;
    const ULONGLONG started = ::GetTickCount64();
    if (wide) {
      NOTIFYICONDATAW data{};
      data.cbSize = size;
      data.hWnd = hwnd;
      data.uID = id;
      data.uFlags = flags;
      data.uCallbackMessage = callback;
      data.hIcon = icon;
      const std::size_t tipUnits = size <= NOTIFYICONDATAW_V1_SIZE ? 64 : 128;
      wcsncpy(data.szTip, Widen(tip).c_str(), tipUnits - 1);
      data.uVersion = version;
      result = Call(via, true, message, &data);
    } else {
      NOTIFYICONDATAA data{};
      data.cbSize = size;
      data.hWnd = hwnd;
      data.uID = id;
      data.uFlags = flags;
      data.uCallbackMessage = callback;
      data.hIcon = icon;
      const std::size_t tipBytes = size <= NOTIFYICONDATAA_V1_SIZE ? 64 : 128;
      strncpy(data.szTip, Narrow(Widen(tip), CP_ACP).c_str(), tipBytes - 1);
      data.uVersion = version;
      result = Call(via, false, message, &data);
    }
    log.Line("notify " + command.verb + " win=" + winName + " id=" + std::to_string(id) +
             " api=" + api + " size=" + std::to_string(size) + " via=" + via + " result=" +
             (result ? "1" : "0") + " ms=" + std::to_string(::GetTickCount64() - started));
  }

  BOOL Call(const std::string& via, bool wide, DWORD message, void* data) {
    if (via == "exe") {
      return wide ? ::Shell_NotifyIconW(message, static_cast<NOTIFYICONDATAW*>(data))
                  : ::Shell_NotifyIconA(message, static_cast<NOTIFYICONDATAA*>(data));
    }
    if (via == "proc") {
      HMODULE shell32 = ::GetModuleHandleA("shell32.dll");
      auto notify = reinterpret_cast<NotifyFn>(reinterpret_cast<void*>(
          ::GetProcAddress(shell32, wide ? "Shell_NotifyIconW" : "Shell_NotifyIconA")));
      if (notify == nullptr) throw std::runtime_error("Shell_NotifyIcon not found");
      return notify(message, data);
    }
    if (via == "dll") {
      if (!dll_) {
        dll_.reset(::LoadLibraryW(Widen(ExeFolder() + kClientDll).c_str()));
        if (!dll_) throw std::runtime_error(std::string("cannot load ") + kClientDll);
      }
      auto notify = reinterpret_cast<DllNotifyFn>(reinterpret_cast<void*>(
          ::GetProcAddress(dll_.get(), wide ? "TrayClientNotifyW" : "TrayClientNotifyA")));
      if (notify == nullptr) {
        throw std::runtime_error(std::string(kClientDll) + " lacks its exports");
      }
      return notify(message, data);
    }
    throw std::runtime_error("via must be exe, dll or proc");
  }

  static HICON Icon(const std::string& which) {
    if (which == "none") return nullptr;
    if (which == "app") return ::LoadIconA(nullptr, IDI_APPLICATION);
    if (which == "info") return ::LoadIconA(nullptr, IDI_INFORMATION);
    if (which == "warning") return ::LoadIconA(nullptr, IDI_WARNING);
    if (which == "question") return ::LoadIconA(nullptr, IDI_QUESTION);
    if (which == "error") return ::LoadIconA(nullptr, IDI_ERROR);
    return corvelle::win32::ToHicon(Command::ParseNumber(which));
  }

  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    log.Line("joined");
  }

  void FreeLib(const Command& command) {
    const std::wstring name = Widen(command.Text("name"));
    const DWORD max = command.Number("max", 16);
    ::Sleep(command.Number("after", 0));
    DWORD freed = 0;
    for (; freed < max; ++freed) {
      HMODULE module = ::GetModuleHandleW(name.c_str());
      if (module == nullptr || !::FreeLibrary(module)) break;
    }
    const bool loaded = ::GetModuleHandleW(name.c_str()) != nullptr;
    log.Line("freelib name=" + command.Text("name") + " freed=" + std::to_string(freed) +
             " loaded=" + (loaded ? "1" : "0"));
  }

  void Hook(const Command& command) {
    if (!hook_) hook_.reset(::LoadLibraryW(Widen(ExeFolder() + kHookLibrary).c_str()));
    using HookFn = void (*)();
    auto fn = hook_ ? reinterpret_cast<HookFn>(reinterpret_cast<void*>(::GetProcAddress(
                          hook_.get(), command.verb == "hookon" ? "HookOn" : "HookOff")))
                    : nullptr;
    if (fn != nullptr && command.Number("thread", 0) != 0) {
      std::thread(fn).join();
    } else if (fn != nullptr) {
      fn();
    }
    log.Line("hook " + command.verb + " result=" + (fn != nullptr ? "1" : "0"));
  }

  void SpoilEntry() {
    auto* entry = reinterpret_cast<std::uint8_t*>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("shell32.dll"), "Shell_NotifyIconW")));
    DWORD previous = 0;
    const bool writable =
        entry != nullptr && ::VirtualProtect(entry, 5, PAGE_EXECUTE_READWRITE, &previous);
    if (writable) {
      const std::uint8_t jump[5] = {0xE9, 0, 0, 0, 0};
      std::memcpy(entry, jump, sizeof jump);
      ::VirtualProtect(entry, 5, previous, &previous);
      ::FlushInstructionCache(::GetCurrentProcess(), entry, 5);
    }
    log.Line(std::string("spoilentry result=") + (writable ? "1" : "0") +
             " at=" + Hex(reinterpret_cast<std::uintptr_t>(entry)));
  }

  void Block(const Command& command) {
    copyDataAnswer_ = command.Number("answer", 1);
    if (!block_)
      block_.reset(
          ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, "it649233"));
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    bool written = false;
    if (block_) {
      corvelle::win32::UniqueView view(::MapViewOfFile(block_.get(), FILE_MAP_WRITE, 0, 0, 4));
      const auto window = static_cast<std::uint32_t>(FromHwnd(Window(command.Text("win", "main"))));
      if (view) std::memcpy(view.get(), &window, sizeof window);
      written = static_cast<bool>(view);
    }
    log.Line(std::string("block result=") + (written ? "1" : "0") +
             " existed=" + (existed ? "1" : "0"));
  }

  void Post(const Command& command) {
    const BOOL result = ::PostMessageA(ToHwnd(command.Number("hwnd", 0)), command.Number("msg", 0),
                                       command.Number("wparam", 0),
                                       static_cast<LPARAM>(command.Number("lparam", 0)));
    log.Line(std::string("post result=") + (result ? "1" : "0"));
  }

  // Holds a global hot key for the life of the program, as another program
  // may hold one that Corvelle wants.
  void HotKey(const Command& command) {
    const BOOL result =
        ::RegisterHotKey(Window("main"), static_cast<int>(command.Number("id", 1)),
                         command.Number("mods", 0), command.Number("key", 0));
    log.Line(std::string("hotkey result=") + (result ? "1" : "0"));
  }

  void Echo(const Command& command) {
    std::string text;
    for (const std::string& word : command.words) text += (text.empty() ? "" : " ") + word;
    log.Line("echo " + text);
  }

  void Wait(const Command& command) {
    corvelle::win32::UniqueEvent event;
    if (command.Has("event")) {
      event.reset(::CreateEventW(nullptr, TRUE, FALSE, Widen(command.Text("event")).c_str()));
      if (!event) throw std::runtime_error("cannot create the event");
    }
    const DWORD max = command.Number("max", INFINITE);
    const DWORD start = ::GetTickCount();
    HANDLE handles[1] = {event.get()};
    const DWORD count = event ? 1 : 0;
    while (!quitting_) {
      DWORD slice = INFINITE;
      if (max != INFINITE) {
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= max) break;
        slice = max - spent;
      }
      const DWORD woke = ::MsgWaitForMultipleObjects(count, handles, FALSE, slice, QS_ALLINPUT);
      if (count == 1 && woke == WAIT_OBJECT_0) break;
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) quitting_ = true;
        if (dialogs_.empty() || !IsDialogMessageOfOurs(msg)) {
          ::TranslateMessage(&msg);
          ::DispatchMessageA(&msg);
        }
      }
    }
  }

  bool IsDialogMessageOfOurs(MSG& msg) {
    for (HWND dialog : dialogs_) {
      if (::IsDialogMessageW(dialog, &msg)) return true;
    }
    return false;
  }

  static std::string ExePath() {
    wchar_t path[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return Narrow(path);
  }

  static std::string ExeFolder() {
    std::string path = ExePath();
    return path.substr(0, path.find_last_of("\\/") + 1);
  }

  const UINT taskbarCreated_;
  bool quitting_ = false;
  std::map<std::string, HWND> windows_;
  std::map<std::string, Command> icons_;
  std::vector<std::unique_ptr<ClientWindow>> windows_owned_;
  std::vector<HWND> dialogs_;
  corvelle::win32::UniqueModule dll_;
  corvelle::win32::UniqueModule hook_;
  corvelle::win32::UniqueMapping block_;
  LRESULT copyDataAnswer_ = FALSE;
  std::vector<std::thread> threads_;

 public:
  ~Client() {
    for (std::thread& thread : threads_) thread.join();
  }
};

LRESULT ClientWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return client_.OnWindowMessage(*this, message, wParam, lParam);
}

std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(Narrow(arguments[i]));
  ::LocalFree(arguments);
  return result;
}

std::vector<std::string> ReadScript(const std::string& path) {
  corvelle::win32::UniqueHandle<corvelle::win32::handle_traits::KernelFile> file(
      ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw std::runtime_error("cannot read script " + path);
  const std::string text = corvelle::win32::ReadAll(file.get());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

int main() {
  Client client;
  std::vector<std::string> commands;
  try {
    const std::vector<std::string> arguments = Arguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if ((arguments[i] == "/log" || arguments[i] == "/script") && i + 1 < arguments.size()) {
        if (arguments[i] == "/log")
          client.log.Open(arguments[++i]);
        else
          for (auto& line : ReadScript(arguments[++i])) commands.push_back(line);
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
