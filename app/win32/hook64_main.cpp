// corvelle-hook64.exe PID: the 64-bit half of the hook, started by the
// running instance of Corvelle (app/hook_link.h) when it switches the hook on,
// on a 64-bit Windows only. Global hooks enter 64-bit programs only from a
// 64-bit process, so this one loads Razido64.dll from its own folder and
// switches it on; the library then reports those programs' notify-icon calls
// to the instance's window exactly as Razido.dll does for 32-bit ones.
//
// It sets the instance's "on" event once its hooks are on, lets the library
// settle (drop the hook that reaches programs already running) as soon as
// every running program has answered a message, at most a few seconds
// later, and switches the hooks off and ends when the instance sets the "off"
// event or ends, however it ends. Messages are pumped meanwhile, as a thread
// that owns hooks should.

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/hook_link.h"
#include "app/win32/process_argument.h"
#include "platform/process_contracts.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {
namespace {

using HookSwitch = void (*)();

// The library's hooks, on for as long as this lives: whatever ends the
// helper, they go off before the library is freed.
class HooksOn {
 public:
  HooksOn(HookSwitch on, HookSwitch off) : off_(off) { on(); }
  ~HooksOn() { off_(); }
  HooksOn(const HooksOn&) = delete;
  HooksOn& operator=(const HooksOn&) = delete;

 private:
  HookSwitch off_;
};

// The full path of the file `name` (plain ASCII) in this program's folder;
// empty when it does not fit.
std::wstring BesideThisProgram(std::string_view name) {
  wchar_t path[MAX_PATH * 2];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return {};
  while (length > 0 && path[length - 1] != L'\\') --length;
  return std::wstring(path, length) + std::wstring(name.begin(), name.end());
}

// Waits for `count` objects while handling this thread's messages; true
// once any of them is signalled (or the wait fails), false when `timeoutMs`
// passed first.
bool WaitPumping(const HANDLE* objects, DWORD count, DWORD timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) left = now >= end ? 0 : static_cast<DWORD>(end - now);
    const DWORD result = ::MsgWaitForMultipleObjects(count, objects, FALSE, left, QS_ALLINPUT);
    if (result == WAIT_TIMEOUT) return false;
    if (result != WAIT_OBJECT_0 + count) return true;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

// Sends every top-level window a harmless message and sets `done` once all
// have answered (the hung ones skipped): each 64-bit program that owns one
// has met the catch-up hook by then and carries the library. On a thread of
// its own, that nobody waits for, so that the hooks' thread keeps pumping.
void StartCatchUpBroadcast(std::shared_ptr<UniqueEvent> done) {
  std::thread([done = std::move(done)] {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                          Hook64CatchUpMs, &answer);
    ::SetEvent(done->get());
  }).detach();
}

int Serve() {
  const DWORD processId = InstanceProcessIdArgument();
  if (processId == 0) return 1;
  // The process first: once it is held, its ID cannot go to another one.
  const UniqueProcess instance(::OpenProcess(SYNCHRONIZE, FALSE, processId));
  if (!instance) return 0;
  const UniqueEvent on(
      ::OpenEventA(EVENT_MODIFY_STATE, FALSE, Hook64OnEventName(processId).c_str()));
  const UniqueEvent off(::OpenEventA(SYNCHRONIZE, FALSE, Hook64OffEventName(processId).c_str()));
  if (!on || !off) return 0;  // not an instance that asked for us

  const std::wstring libraryPath = BesideThisProgram(Hook64LibraryName);
  const UniqueModule library(libraryPath.empty() ? nullptr : ::LoadLibraryW(libraryPath.c_str()));
  if (!library) return 1;
  const auto hookOn = reinterpret_cast<HookSwitch>(::GetProcAddress(library.get(), "HookOn"));
  const auto hookOff = reinterpret_cast<HookSwitch>(::GetProcAddress(library.get(), "HookOff"));
  const auto hookSettle =
      reinterpret_cast<HookSwitch>(::GetProcAddress(library.get(), "HookSettle"));
  if (hookOn == nullptr || hookOff == nullptr || hookSettle == nullptr) return 1;

  const HooksOn hooks(hookOn, hookOff);
  ::SetEvent(on.get());
  // While the catch-up hook is on, every message sent in any program costs a
  // call into this process (a 32-bit one's too, as it cannot load this
  // library): the hooked programs' reports to the instance among them. So it
  // goes as soon as it has reached the programs, not after the full bound.
  const auto reached = std::make_shared<UniqueEvent>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (*reached) StartCatchUpBroadcast(reached);
  const HANDLE waitFor[] = {off.get(), instance.get(), reached->get()};
  const DWORD count = *reached ? 3 : 2;
  const bool ended = WaitPumping(waitFor, count, Hook64CatchUpMs) &&
                     ::WaitForMultipleObjects(2, waitFor, FALSE, 0) != WAIT_TIMEOUT;
  if (ended) return 0;
  hookSettle();
  WaitPumping(waitFor, 2, INFINITE);
  return 0;
}

}  // namespace
}  // namespace corvelle::win32

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    return corvelle::win32::Serve();
  } catch (...) {
    // No one to tell: the instance sees the helper end, as when it cannot
    // start, and the hooks are off again by now.
    return 1;
  }
}
