/*
 * Wraps named file mappings, events and mutexes in objects that own their handles and report
 * whether the name was already in use. The create and open calls return an IFileMapping, IEvent or
 * IMutex, or null on failure. Views come from a mapping's MapViewOfFile. Waits go through the
 * local Wait, which maps wait codes to WaitResult, or through WaitAnsweringSentMessages, which
 * keeps dispatching messages sent to the calling thread until the handle is signaled or time runs
 * out. An empty name creates an unnamed object.
 */
#include "platform/win32/win32_kernel_objects.h"

#include <string>
#include <utility>

#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {
namespace {

// A name as the A functions take it; empty means an unnamed object.
const char* NameOrNull(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// An abandoned mutex counts as signaled, because the wait still hands ownership to the caller.
// Every other code, such as WAIT_FAILED, is a failure.
WaitResult Wait(HANDLE handle, std::uint32_t timeoutMs) {
  switch (WaitForSingleObject(handle, timeoutMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: return WaitResult::kSignaled;
    case WAIT_TIMEOUT: return WaitResult::kTimeout;
    default: return WaitResult::kFailed;
  }
}

}  // namespace

// Works out the remaining time afresh each round from a 64-bit tick count, so dispatching sent
// messages never stretches the total timeout. For example, with a 1000 ms timeout and a message
// arriving after 300 ms, the next wait gets 700 ms.
WaitResult WaitAnsweringSentMessages(void* handle, std::uint32_t timeoutMs) {
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    DWORD remaining = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG elapsed = ::GetTickCount64() - start;
      // Once the elapsed time reaches the timeout, the wait gets 0 ms. That polls once, and it
      // reports a timeout unless the handle is signaled.
      remaining = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
    }
    // Because it wakes only for QS_SENDMESSAGE, posted messages and input never end the wait
    // early.
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &handle, remaining, QS_SENDMESSAGE, 0);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED_0) return WaitResult::kSignaled;
    if (woken == WAIT_TIMEOUT) return WaitResult::kTimeout;
    // WAIT_OBJECT_0 + 1 is the index just past the single handle, which means a sent message is
    // waiting.
    if (woken != WAIT_OBJECT_0 + 1) return WaitResult::kFailed;
    // Peeking dispatches every message sent to this thread; with
    // PM_QS_SENDMESSAGE it looks at nothing else, so the queue keeps its
    // posted messages in order for the loop.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

namespace {

// Holds one mapped view, together with either the length that was asked for or the region size
// that VirtualQuery found.
class Win32View final : public IMappedView {
 public:
  Win32View(void* data, std::size_t size) : view_(data), size_(size) {}
  std::byte* Data() override { return static_cast<std::byte*>(view_.get()); }
  std::size_t Size() const override { return size_; }

 private:
  UniqueView view_;
  std::size_t size_;
};

class Win32Mapping final : public IFileMapping {
 public:
  // existed is true when the object was opened rather than created, or when creating it found the
  // name already in use.
  Win32Mapping(UniqueMapping handle, bool existed)
      : handle_(std::move(handle)), existed_(existed) {}
  bool AlreadyExisted() const override { return existed_; }

  // The offset is split into high and low DWORDs. The system requires it to be a multiple of the
  // allocation granularity, and a failed map returns null.
  std::unique_ptr<IMappedView> MapViewOfFile(MapAccess access, std::size_t offset,
                                             std::size_t length) override {
    // Any access other than kWrite maps the view read-only; FILE_MAP_WRITE includes read access.
    const DWORD desired = access == MapAccess::kWrite ? FILE_MAP_WRITE : FILE_MAP_READ;
    const auto offset64 = static_cast<std::uint64_t>(offset);
    void* data = ::MapViewOfFile(handle_.get(), desired, static_cast<DWORD>(offset64 >> 32),
                                 static_cast<DWORD>(offset64), length);
    if (data == nullptr) return nullptr;
    // With length 0 the view spans the rest of the mapping; the region's
    // size is the most that may be touched (whole pages of it).
    std::size_t size = length;
    if (size == 0) {
      MEMORY_BASIC_INFORMATION region{};
      // If VirtualQuery fails, the size stays 0.
      if (VirtualQuery(data, &region, sizeof region) != 0) size = region.RegionSize;
    }
    return std::make_unique<Win32View>(data, size);
  }

 private:
  UniqueMapping handle_;
  bool existed_;
};

class Win32Event final : public IEvent {
 public:
  Win32Event(UniqueEvent handle, bool existed) : handle_(std::move(handle)), existed_(existed) {}
  bool AlreadyExisted() const override { return existed_; }
  bool SetEvent() override { return ::SetEvent(handle_.get()) != 0; }
  bool ResetEvent() override { return ::ResetEvent(handle_.get()) != 0; }
  WaitResult Wait(std::uint32_t timeoutMs) override {
    return win32::Wait(handle_.get(), timeoutMs);
  }
  WaitResult WaitAnswering(std::uint32_t timeoutMs) override {
    return WaitAnsweringSentMessages(handle_.get(), timeoutMs);
  }

 private:
  UniqueEvent handle_;
  bool existed_;
};

// A successful Wait makes the calling thread the owner, and ReleaseMutex gives that ownership
// back; releasing from a thread that does not own the mutex fails.
class Win32Mutex final : public IMutex {
 public:
  Win32Mutex(UniqueMutex handle, bool existed) : handle_(std::move(handle)), existed_(existed) {}
  bool AlreadyExisted() const override { return existed_; }
  WaitResult Wait(std::uint32_t timeoutMs) override {
    return win32::Wait(handle_.get(), timeoutMs);
  }
  bool ReleaseMutex() override { return ::ReleaseMutex(handle_.get()) != 0; }

 private:
  UniqueMutex handle_;
  bool existed_;
};

}  // namespace

std::unique_ptr<IFileMapping> Win32KernelObjects::CreateFileMapping(std::string_view name,
                                                                    std::uint32_t size) {
  const std::string text(name);
  // The mapping is backed by the paging file, and `size` is passed as the low DWORD of its length.
  UniqueMapping handle(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                            NameOrNull(text)));
  // GetLastError is read straight after the create call, before another call can overwrite it.
  // When the name already exists, the existing object is returned with its current size, and
  // `size` has no effect.
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  if (!handle) return nullptr;
  return std::make_unique<Win32Mapping>(std::move(handle), existed);
}

std::unique_ptr<IFileMapping> Win32KernelObjects::OpenFileMapping(MapAccess access,
                                                                  std::string_view name) {
  const std::string text(name);
  const DWORD desired = access == MapAccess::kWrite ? FILE_MAP_WRITE : FILE_MAP_READ;
  // Returns null if no mapping has this name. Any object that opens successfully counts as already
  // existing.
  UniqueMapping handle(::OpenFileMappingA(desired, FALSE, text.c_str()));
  if (!handle) return nullptr;
  return std::make_unique<Win32Mapping>(std::move(handle), true);
}

std::unique_ptr<IEvent> Win32KernelObjects::CreateEvent(std::string_view name, bool manualReset,
                                                        bool initialState) {
  const std::string text(name);
  UniqueEvent handle(::CreateEventA(nullptr, manualReset, initialState, NameOrNull(text)));
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  if (!handle) return nullptr;
  return std::make_unique<Win32Event>(std::move(handle), existed);
}

std::unique_ptr<IEvent> Win32KernelObjects::OpenEvent(std::string_view name) {
  const std::string text(name);
  // Only the rights to set, reset and wait on the event are requested.
  UniqueEvent handle(::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, text.c_str()));
  if (!handle) return nullptr;
  return std::make_unique<Win32Event>(std::move(handle), true);
}

std::unique_ptr<IMutex> Win32KernelObjects::CreateMutex(std::string_view name, bool initialOwner) {
  const std::string text(name);
  UniqueMutex handle(::CreateMutexA(nullptr, initialOwner, NameOrNull(text)));
  // Read before anything else runs, as in CreateFileMapping; an existing mutex is not acquired
  // even when initialOwner is true.
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  if (!handle) return nullptr;
  return std::make_unique<Win32Mutex>(std::move(handle), existed);
}

}  // namespace corvelle::win32
