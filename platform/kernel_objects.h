#pragma once
// Named kernel objects: file mappings, events, mutexes. Each object is owned
// by the value that stands for it: destroying a view unmaps it, destroying
// any other object closes its handle, and the system destroys the object
// once the last handle in any process is closed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace corvelle {

enum class MapAccess : std::uint8_t { kRead, kWrite };  // FILE_MAP_READ, FILE_MAP_WRITE

enum class WaitResult : std::uint8_t { kSignaled, kTimeout, kFailed };

// The window thread never blocks on another process or thread without
// answering the messages sent to it meanwhile: the hook's reports reach the
// list window on that thread, and every hooked program's notify-icon call
// waits for the answer (up to HookAnswerTimeoutMs, then passes uncaptured for
// HookPassPeriodMs). So a wait on that thread is a WaitAnswering, or it moves
// to another thread. WaitAnswering wakes for sent messages and handles them
// before it waits on; posted messages (input, timers, posted commands) stay
// queued for the message loop. A message handled meanwhile may change
// anything its handler can reach: the caller looks everything up again
// afterwards, as after any modal loop.

// A mapped view of a file mapping (MapViewOfFile). Writes through a view
// mapped for reading are not allowed.
class IMappedView {
 public:
  virtual ~IMappedView() = default;
  virtual std::byte* Data() = 0;
  // The bytes that may be touched: at least what was asked for (a whole
  // mapping when the length was 0).
  virtual std::size_t Size() const = 0;
};

class IFileMapping {
 public:
  virtual ~IFileMapping() = default;
  // Whether the object existed before the call that made this handle
  // (GetLastError() == ERROR_ALREADY_EXISTS right after it).
  virtual bool AlreadyExisted() const = 0;
  // MapViewOfFile; `length` 0 maps the whole mapping. Null on failure.
  virtual std::unique_ptr<IMappedView> MapViewOfFile(MapAccess access, std::size_t offset,
                                                     std::size_t length) = 0;
};

class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual bool AlreadyExisted() const = 0;
  virtual bool SetEvent() = 0;
  virtual bool ResetEvent() = 0;
  // WaitForSingleObject; an auto-reset event is reset by the wait it ends.
  virtual WaitResult Wait(std::uint32_t timeoutMs) = 0;
  // The same wait, answering sent messages meanwhile (see WaitResult).
  virtual WaitResult WaitAnswering(std::uint32_t timeoutMs) = 0;
};

class IMutex {
 public:
  virtual ~IMutex() = default;
  virtual bool AlreadyExisted() const = 0;
  // WaitForSingleObject: taking ownership.
  virtual WaitResult Wait(std::uint32_t timeoutMs) = 0;
  virtual bool ReleaseMutex() = 0;
};

class IKernelObjects {
 public:
  virtual ~IKernelObjects() = default;

  // CreateFileMappingA backed by the paging file (INVALID_HANDLE_VALUE, no
  // security attributes, PAGE_READWRITE, size high 0, size low `size`).
  // Opens the existing object of that name instead, as the system does.
  // Null when the system refuses.
  virtual std::unique_ptr<IFileMapping> CreateFileMapping(std::string_view name,
                                                          std::uint32_t size) = 0;
  // OpenFileMappingA, not inherited; null when there is no such object.
  virtual std::unique_ptr<IFileMapping> OpenFileMapping(MapAccess access,
                                                        std::string_view name) = 0;

  // CreateEventA with no security attributes; null when refused.
  virtual std::unique_ptr<IEvent> CreateEvent(std::string_view name, bool manualReset,
                                              bool initialState) = 0;
  // OpenEventA for setting and waiting (EVENT_MODIFY_STATE | SYNCHRONIZE).
  virtual std::unique_ptr<IEvent> OpenEvent(std::string_view name) = 0;

  // CreateMutexA with no security attributes; null when refused.
  virtual std::unique_ptr<IMutex> CreateMutex(std::string_view name, bool initialOwner) = 0;
};

}  // namespace corvelle
