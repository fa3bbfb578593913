/*
 * Turns parsed commands into Win32 calls and logs one line for each. Run dispatches a Command by
 * its verb to one private method, and most of them log their result. Window messages come back
 * through OnWindowMessage. It runs command lines that arrive as WM_COPYDATA, replays the adds kept
 * in icons_ on TaskbarCreated, and sets quitting_, which RunLine's caller and Wait both check.
 * Start must run before any other command, because most of them default to the window "main" that
 * it creates. Window throws for any name that MakeWindow has not registered.
 */
#include "tools/trayclient_client.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/strings.h"

namespace corvelle::trayclient {
namespace {

using win32::FromHwnd;
using win32::Narrow;
using win32::ToHwnd;
using win32::Widen;

// The dwData that marks a WM_COPYDATA to "main" as a command line; any other value is logged as a
// plain copydata and answered with copyDataAnswer_.
constexpr ULONG_PTR kCommandMagic = 0x54434D44;
// The libraries of this program's own bitness (the 64-bit build is
// trayclient64.exe).
constexpr bool k64Bit = sizeof(void*) == 8;
constexpr const char* kClientDll = k64Bit ? "trayclient_dll64.dll" : "trayclient_dll.dll";
constexpr const char* kHookLibrary = k64Bit ? "Razido64.dll" : "Razido.dll";
constexpr UINT kDefaultCallback = WM_APP + 1;

using NotifyFn = BOOL(WINAPI*)(DWORD, void*);
using DllNotifyFn = BOOL (*)(DWORD, void*);

// Positional words are the tokens without '=' that Parse kept in order; asking past the end
// throws, so "sleep" with no argument fails as a logged error.
const std::string& Word(const Command& command, std::size_t index) {
  if (index >= command.words.size()) throw std::runtime_error(command.verb + ": missing word");
  return command.words[index];
}

// A square icon of one colour (0xRRGGBB), opaque all over; made once per
// colour and size and kept until the program ends, so that every call of a
// command names the same handle.
HICON SolidIcon(std::uint32_t rgb, std::uint32_t side) {
  // Cached by (colour, side) for the life of the process, so repeated adds and modifies pass the
  // same HICON instead of leaking a new one each time.
  static std::map<std::pair<std::uint32_t, std::uint32_t>, win32::UniqueIcon> made;
  // operator[] inserts an empty entry first; if creation below throws, the entry stays empty and
  // the next call tries again.
  auto& icon = made[{rgb, side}];
  if (icon) return icon.get();
  // Checked only after the cache lookup, so a size that is out of range never reaches
  // CreateBitmap.
  if (side == 0 || side > 256) throw std::runtime_error("side must be 1..256");
  // Each pixel is 0xAARRGGBB with alpha forced to 0xFF, so rgb=0x00FF00 becomes 0xFF00FF00.
  const std::vector<std::uint32_t> colour(std::size_t{side} * side, 0xFF000000u | rgb);
  // Monochrome bitmap rows are padded to whole 16-bit words: side=16 gives 1*2*16 = 32 bytes and
  // side=20 gives 2*2*20 = 80. All zeros is an AND mask that keeps every colour pixel.
  const std::vector<std::uint8_t> mask((side + 15) / 16 * 2 * side, 0);
  const win32::UniqueBitmap colourBitmap(
      ::CreateBitmap(static_cast<int>(side), static_cast<int>(side), 1, 32, colour.data()));
  const win32::UniqueBitmap maskBitmap(
      ::CreateBitmap(static_cast<int>(side), static_cast<int>(side), 1, 1, mask.data()));
  // fIcon=TRUE with a zero hotspot. CreateIconIndirect makes its own copies of the bitmaps, so the
  // two UniqueBitmaps may be released when this function returns.
  ICONINFO info{TRUE, 0, 0, maskBitmap.get(), colourBitmap.get()};
  icon.reset(::CreateIconIndirect(&info));
  if (!icon) throw std::runtime_error("no solid icon");
  return icon.get();
}

HICON Icon(const std::string& which, const Command& command) {
  if (which == "solid")
    return SolidIcon(command.Number("rgb", 0xFF0000), command.Number("side", 16));
  if (which == "none") return nullptr;
  if (which == "app") return ::LoadIconA(nullptr, IDI_APPLICATION);
  if (which == "info") return ::LoadIconA(nullptr, IDI_INFORMATION);
  if (which == "warning") return ::LoadIconA(nullptr, IDI_WARNING);
  if (which == "question") return ::LoadIconA(nullptr, IDI_QUESTION);
  if (which == "error") return ::LoadIconA(nullptr, IDI_ERROR);
  // Any other word is read as a number and passed on as a raw handle, so icon=0x10003 names
  // whatever that handle value is in this process.
  return win32::ToHicon(Command::ParseNumber(which));
}

}  // namespace

// GetModuleFileNameW(nullptr) gives the running executable; the zeroed buffer keeps the result
// terminated even when it is cut short.
std::string ExePath() {
  wchar_t path[MAX_PATH * 2] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return Narrow(path);
}

std::string ExeFolder() {
  std::string path = ExePath();
  // With no separator, find_last_of gives npos, and npos+1 wraps to 0, so the folder is an empty
  // string and libraries load by bare name.
  return path.substr(0, path.find_last_of("\\/") + 1);
}

Client::Client() : taskbarCreated_(::RegisterWindowMessageA("TaskbarCreated")) {}

// Threads are joined before any window or dialog is destroyed, because a pending notify call may
// still name one of them.
Client::~Client() {
  for (std::thread& thread : threads_) thread.join();
  // The last first: a dialog may be owned by an earlier one.
  while (!dialogs_.empty()) dialogs_.pop_back();
}

// Must come before any other command, since Window("main") is the default target of add, block and
// hotkey.
void Client::Start() {
  log.Line("ready pid=" + std::to_string(::GetCurrentProcessId()) + " exe=" + ExePath());
  Run(Parse("window main title=trayclient"));
}

// Both parse errors and command errors are caught here, so one bad script line or WM_COPYDATA is
// logged and the run continues.
bool Client::RunLine(const std::string& line) {
  try {
    Run(Parse(line));
    return true;
  } catch (const std::exception& error) {
    log.Line(std::string("error ") + error.what() + " in: " + line);
    return false;
  }
}

// Called for every client window. Only "main" takes WM_COPYDATA commands and WM_CLOSE;
// TaskbarCreated and WM_USER-or-higher callbacks are handled for any window.
LRESULT Client::OnWindowMessage(ClientWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreated_) {
    log.Line("taskbarcreated win=" + window.name());
    AddAgain(window.name());
    return 0;
  }
  // lParam is the sender's COPYDATASTRUCT, which is only valid for the length of this SendMessage.
  if (message == WM_COPYDATA && window.name() == "main") {
    const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (block->dwData != kCommandMagic || block->lpData == nullptr) {
      std::int32_t id = 0;
      // The id is the 4 bytes at offset 16 of the payload; payloads shorter than 20 bytes log
      // id=0.
      if (block->lpData != nullptr && block->cbData >= 20) {
        std::memcpy(&id, static_cast<const char*>(block->lpData) + 16, sizeof id);
      }
      log.Line("copydata win=" + window.name() + " data=" + std::to_string(block->dwData) +
               " size=" + std::to_string(block->cbData) + " id=" + std::to_string(id));
      return copyDataAnswer_;
    }
    // The text is taken by cbData, so no terminating NUL is needed; RunLine's true or false
    // becomes the answer 1 or 0.
    return RunLine(std::string(static_cast<const char*>(block->lpData), block->cbData));
  }
  if (message == WM_CLOSE && window.name() == "main") {
    quitting_ = true;
    return 0;
  }
  // Placed after the TaskbarCreated check because a registered message also lies at or above
  // WM_USER and would otherwise be logged as a callback.
  if (message >= WM_USER) {
    log.Line("callback win=" + window.name() + " msg=" + Hex(message, 4) +
             " wparam=" + std::to_string(wParam) + " lparam=" + std::to_string(lParam));
    return 0;
  }
  return ::DefWindowProcA(window.hwnd(), message, wParam, lParam);
}

void Client::Run(const Command& command) {
  const std::string& verb = command.verb;
  // A blank line parses to an empty verb and does nothing, so it counts as a success.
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
  if (verb == "forge") return Forge(command);
  // The first positional word is the delay, read as decimal or hex.
  if (verb == "sleep") return ::Sleep(Command::ParseNumber(Word(command, 0)));
  if (verb == "wait") return Wait(command);
  if (verb == "quit") {
    quitting_ = true;
    return;
  }
  throw std::runtime_error("unknown command " + verb);
}

HWND Client::Window(const std::string& name) const {
  auto it = windows_.find(name);
  if (it == windows_.end()) throw std::runtime_error("no window " + name);
  return it->second;
}

void Client::MakeWindow(const Command& command) {
  const std::string& name = Word(command, 0);
  // A name can be registered only once, and an owner must be registered before the window it owns.
  if (windows_.count(name)) throw std::runtime_error("window exists: " + name);
  const HWND owner = command.Has("owner") ? Window(command.Text("owner")) : nullptr;
  const std::string title = command.Text("title", name);
  const bool visible = command.Number("visible", 0) != 0;
  HWND hwnd = nullptr;
  // Dialogs are kept in dialogs_ as plain handles so that Wait can route their keyboard messages
  // through IsDialogMessageW; other windows are kept in windows_owned_.
  if (command.Number("dialog", 0) != 0) {
    win32::UniqueWindow dialog = CreateDialogWindow(owner, title, visible);
    if (!dialog) throw std::runtime_error("CreateDialogIndirectParamW failed");
    hwnd = dialog.get();
    dialogs_.push_back(std::move(dialog));
  } else {
    auto window = std::make_unique<ClientWindow>(*this, name, owner, title, visible);
    hwnd = window->hwnd();
    windows_owned_.push_back(std::move(window));
  }
  windows_[name] = hwnd;
  log.Line("window " + name + " hwnd=" + Hex(FromHwnd(hwnd)));
}

void Client::Notify(const Command& command, DWORD message) {
  // The copy without "thread" is what gets tracked, so AddAgain replays it inline on the window
  // thread.
  Command alone = command;
  alone.options.erase("thread");
  if (command.Number("thread", 0) == 0) {
    MakeCall(alone, message);
    return Track(alone, message);
  }
  // On the threaded path the add is tracked before the call is made, so a TaskbarCreated can
  // replay it while the thread is still inside the call.
  Track(alone, message);
  // The lambda owns its own copy of the command, and its errors are caught, because an exception
  // leaving a std::thread ends the process.
  threads_.emplace_back([this, alone, message] {
    try {
      MakeCall(alone, message);
    } catch (const std::exception& error) {
      log.Line(std::string("error ") + error.what());
    }
  });
}

// The icons the client holds, by window and ID: their last add.
void Client::Track(const Command& command, DWORD message) {
  // The key is window name and id, for example "main/1"; a second add with the same key replaces
  // the first, and a modify leaves the entry as it was.
  const std::string key =
      command.Text("win", "main") + "/" + std::to_string(command.Number("id", 1));
  if (message == NIM_ADD) icons_[key] = command;
  if (message == NIM_DELETE) icons_.erase(key);
}

// After "TaskbarCreated": the window's icons are added again.
void Client::AddAgain(const std::string& winName) {
  // Errors are caught per icon, so one failed re-add does not stop the others.
  for (const auto& [key, command] : icons_) {
    if (command.Text("win", "main") != winName) continue;
    try {
      MakeCall(command, NIM_ADD);
    } catch (const std::exception& error) {
      log.Line(std::string("error ") + error.what() + " adding " + key + " again");
    }
  }
}

void Client::MakeCall(const Command& command, DWORD message) {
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
  const HICON icon = Icon(command.Text("icon", "app"), command);
  const std::string tip = command.Text("tip");
  const UINT version = command.Number("version", 0);

  // The full record of the newest version: the shell reads only the first
  // cbSize bytes, so a smaller size is the matching older record.
  BOOL result = FALSE;
  const ULONGLONG started = ::GetTickCount64();
  // The fields both character sets share.
  const auto fill = [&](auto& data) {
    // uVersion is set whatever the size; a record whose cbSize ends before that field keeps it out
    // of reach of the callee.
    data.cbSize = size;
    data.hWnd = hwnd;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = callback;
    data.hIcon = icon;
    data.uVersion = version;
  };
  if (wide) {
    NOTIFYICONDATAW data{};
    fill(data);
    // The first-version records hold a 64-unit tip and later ones 128. Copying one unit less
    // leaves the zeroed last unit as the terminator, so a long tip is cut rather than overrunning.
    const std::size_t tipUnits = size <= NOTIFYICONDATAW_V1_SIZE ? 64 : 128;
    wcsncpy(data.szTip, Widen(tip).c_str(), tipUnits - 1);
    result = Call(via, true, message, &data);
  } else {
    NOTIFYICONDATAA data{};
    fill(data);
    const std::size_t tipBytes = size <= NOTIFYICONDATAA_V1_SIZE ? 64 : 128;
    // The UTF-8 text is widened and then narrowed to the ANSI code page, which is what the A
    // functions expect.
    strncpy(data.szTip, Narrow(Widen(tip), CP_ACP).c_str(), tipBytes - 1);
    result = Call(via, false, message, &data);
  }
  log.Line("notify " + command.verb + " win=" + winName + " id=" + std::to_string(id) +
           " api=" + api + " size=" + std::to_string(size) + " via=" + via + " result=" +
           (result ? "1" : "0") + " ms=" + std::to_string(::GetTickCount64() - started));
}

BOOL Client::Call(const std::string& via, bool wide, DWORD message, void* data) {
  if (via == "exe") {
    return wide ? ::Shell_NotifyIconW(message, static_cast<NOTIFYICONDATAW*>(data))
                : ::Shell_NotifyIconA(message, static_cast<NOTIFYICONDATAA*>(data));
  }
  if (via == "proc") {
    // Looks up shell32 without loading it; it is already mapped through this program's own
    // Shell_NotifyIcon imports.
    HMODULE shell32 = ::GetModuleHandleA("shell32.dll");
    auto notify = reinterpret_cast<NotifyFn>(reinterpret_cast<void*>(
        ::GetProcAddress(shell32, wide ? "Shell_NotifyIconW" : "Shell_NotifyIconA")));
    if (notify == nullptr) throw std::runtime_error("Shell_NotifyIcon not found");
    return notify(message, data);
  }
  if (via == "dll") {
    // The client library is loaded once, on the first via=dll call, and stays loaded in dll_.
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

void Client::Join() {
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  log.Line("joined");
}

void Client::FreeLib(const Command& command) {
  const std::wstring name = Widen(command.Text("name"));
  const DWORD max = command.Number("max", 16);
  ::Sleep(command.Number("after", 0));
  DWORD freed = 0;
  // Counts the FreeLibrary calls that succeed. With a load count of 2 and max 16, two calls
  // succeed, the third lookup finds nothing, and the log shows freed=2 loaded=0.
  for (; freed < max; ++freed) {
    HMODULE module = ::GetModuleHandleW(name.c_str());
    if (module == nullptr || !::FreeLibrary(module)) break;
  }
  // Checked again afterwards, because hitting max leaves the module mapped.
  const bool loaded = ::GetModuleHandleW(name.c_str()) != nullptr;
  log.Line("freelib name=" + command.Text("name") + " freed=" + std::to_string(freed) +
           " loaded=" + (loaded ? "1" : "0"));
}

void Client::Hook(const Command& command) {
  // The library is loaded once and kept in hook_; a failed load is retried on the next hook
  // command, and meanwhile it only logs result=0.
  if (!hook_) hook_.reset(::LoadLibraryW(Widen(ExeFolder() + kHookLibrary).c_str()));
  using HookFn = void (*)();
  auto fn = hook_ ? reinterpret_cast<HookFn>(reinterpret_cast<void*>(::GetProcAddress(
                        hook_.get(), command.verb == "hookon" ? "HookOn" : "HookOff")))
                  : nullptr;
  // With thread=1, the export runs on a new thread that is joined at once, so the command still
  // returns only after the export has finished.
  if (fn != nullptr && command.Number("thread", 0) != 0) {
    std::thread(fn).join();
  } else if (fn != nullptr) {
    fn();
  }
  log.Line("hook " + command.verb + " result=" + (fn != nullptr ? "1" : "0"));
}

void Client::SpoilEntry() {
  auto* entry = reinterpret_cast<std::uint8_t*>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("shell32.dll"), "Shell_NotifyIconW")));
  DWORD previous = 0;
  // The first 5 bytes of the entry are made writable and restored after the write; result=0 means
  // the export was not found or its protection could not be changed.
  const bool writable =
      entry != nullptr && ::VirtualProtect(entry, 5, PAGE_EXECUTE_READWRITE, &previous);
  if (writable) {
    // Opcode E9 with a zero 32-bit displacement: a jump to the next instruction that fills the
    // first five bytes.
    const std::uint8_t jump[5] = {0xE9, 0, 0, 0, 0};
    std::memcpy(entry, jump, sizeof jump);
    ::VirtualProtect(entry, 5, previous, &previous);
    ::FlushInstructionCache(::GetCurrentProcess(), entry, 5);
  }
  log.Line(std::string("spoilentry result=") + (writable ? "1" : "0") +
           " at=" + Hex(reinterpret_cast<std::uintptr_t>(entry)));
}

void Client::Block(const Command& command) {
  // Set even if the mapping below fails, so later non-command WM_COPYDATA gets this answer either
  // way.
  copyDataAnswer_ = command.Number("answer", 1);
  // The hook's own block, as the program makes it, so that the hook
  // reports to this client.
  if (!block_) {
    block_.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      HookBlockSize, HookBlockName));
  }
  // Read right after CreateFileMappingA, which reports ERROR_ALREADY_EXISTS when another process
  // created the name first.
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  bool written = false;
  if (block_) {
    win32::UniqueView view(::MapViewOfFile(block_.get(), FILE_MAP_WRITE, 0, 0, HookBlockSize));
    const auto window = static_cast<std::uint32_t>(FromHwnd(Window(command.Text("win", "main"))));
    // No requests: an instance before may have left its own in the block.
    const std::uint32_t whole[HookBlockSize / 4] = {window};
    if (view) std::memcpy(view.get(), whole, sizeof whole);
    written = static_cast<bool>(view);
  }
  log.Line(std::string("block result=") + (written ? "1" : "0") +
           " existed=" + (existed ? "1" : "0"));
}

void Client::Post(const Command& command) {
  const BOOL result =
      ::PostMessageA(ToHwnd(command.Number("hwnd", 0)), command.Number("msg", 0),
                     command.Number("wparam", 0), static_cast<LPARAM>(command.Number("lparam", 0)));
  log.Line(std::string("post result=") + (result ? "1" : "0"));
}

// Holds a global hot key for the life of the program, as another program
// may hold one that Corvelle wants.
void Client::HotKey(const Command& command) {
  const BOOL result = ::RegisterHotKey(Window("main"), static_cast<int>(command.Number("id", 1)),
                                       command.Number("mods", 0), command.Number("key", 0));
  log.Line(std::string("hotkey result=") + (result ? "1" : "0"));
}

void Client::Echo(const Command& command) {
  std::string text;
  for (const std::string& word : command.words) text += (text.empty() ? "" : " ") + word;
  log.Line("echo " + text);
}

void Client::Wait(const Command& command) {
  win32::UniqueEvent event;
  if (command.Has("event")) {
    event.reset(::CreateEventW(nullptr, TRUE, FALSE, Widen(command.Text("event")).c_str()));
    if (!event) throw std::runtime_error("cannot create the event");
  }
  // INFINITE both as the default and as a max value means no time limit.
  const DWORD max = command.Number("max", INFINITE);
  const DWORD start = ::GetTickCount();
  HANDLE handles[1] = {event.get()};
  const DWORD count = event ? 1 : 0;
  while (!quitting_) {
    DWORD slice = INFINITE;
    if (max != INFINITE) {
      // Unsigned subtraction stays correct when GetTickCount wraps between the start and now.
      const DWORD spent = ::GetTickCount() - start;
      if (spent >= max) break;
      slice = max - spent;
    }
    const DWORD woke = ::MsgWaitForMultipleObjects(count, handles, FALSE, slice, QS_ALLINPUT);
    // With no event, count is 0, and WAIT_OBJECT_0 then means input arrived, so the queue is
    // pumped instead of the wait ending.
    if (count == 1 && woke == WAIT_OBJECT_0) break;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is still dispatched below, but the outer loop then stops.
      if (msg.message == WM_QUIT) quitting_ = true;
      // Each message is offered to every dialog, and only one that no dialog takes is translated
      // and dispatched.
      if (dialogs_.empty() || !IsDialogMessageOfOurs(msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
  }
}

// Stops at the first dialog that accepts the message, so a dialog earlier in dialogs_ takes
// precedence.
bool Client::IsDialogMessageOfOurs(MSG& msg) {
  for (const win32::UniqueWindow& dialog : dialogs_) {
    if (::IsDialogMessageW(dialog.get(), &msg)) return true;
  }
  return false;
}

}  // namespace corvelle::trayclient
