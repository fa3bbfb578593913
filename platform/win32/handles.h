#pragma once
// One move-only owner per kind of Win32 handle. Copying is deleted so that a
// handle can never be closed twice; `get()` is explicit so that passing a raw
// handle on is always visible at the call site.

#include "platform/win32/win32_api.h"

#include <utility>

namespace corvelle::win32 {

template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Type handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Type get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Traits::Invalid(); }

  // Gives up ownership without closing.
  [[nodiscard]] Type release() noexcept { return std::exchange(handle_, Traits::Invalid()); }

  void reset(Type handle = Traits::Invalid()) noexcept {
    const Type old = std::exchange(handle_, handle);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  Type handle_ = Traits::Invalid();
};

namespace handle_traits {

template <typename T, BOOL(WINAPI* CloseFn)(T)>
struct NullIsInvalid {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type handle) noexcept { CloseFn(handle); }
};

// Kernel objects whose creators answer NULL on failure. The tag keeps a mutex
// owner from being moved into an event owner.
template <typename Tag>
struct Kernel {
  using Type = HANDLE;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type handle) noexcept { ::CloseHandle(handle); }
};

// CreateToolhelp32Snapshot and CreateFile answer INVALID_HANDLE_VALUE instead.
struct KernelFile {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type handle) noexcept { ::CloseHandle(handle); }
};

// FindFirstFile answers INVALID_HANDLE_VALUE, and its search closes apart.
struct Find {
  using Type = HANDLE;
  static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type handle) noexcept { ::FindClose(handle); }
};

// Memory the system allocated for us with LocalAlloc (CommandLineToArgvW,
// FormatMessage with FORMAT_MESSAGE_ALLOCATE_BUFFER).
template <typename T>
struct Local {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type memory) noexcept { ::LocalFree(memory); }
};

struct Key {
  using Type = HKEY;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type handle) noexcept { ::RegCloseKey(handle); }
};

// GDI objects the program made, and memory device contexts.
template <typename T>
struct GdiObject {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type handle) noexcept { ::DeleteObject(handle); }
};

struct MemoryDc {
  using Type = HDC;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type dc) noexcept { ::DeleteDC(dc); }
};

struct View {
  using Type = void*;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type view) noexcept { ::UnmapViewOfFile(view); }
};

}  // namespace handle_traits

using UniqueWindow = UniqueHandle<handle_traits::NullIsInvalid<HWND, ::DestroyWindow>>;
using UniqueIcon = UniqueHandle<handle_traits::NullIsInvalid<HICON, ::DestroyIcon>>;
using UniqueMenu = UniqueHandle<handle_traits::NullIsInvalid<HMENU, ::DestroyMenu>>;
using UniqueHook = UniqueHandle<handle_traits::NullIsInvalid<HHOOK, ::UnhookWindowsHookEx>>;
using UniqueModule = UniqueHandle<handle_traits::NullIsInvalid<HMODULE, ::FreeLibrary>>;
using UniqueKey = UniqueHandle<handle_traits::Key>;
using UniqueBitmap = UniqueHandle<handle_traits::GdiObject<HBITMAP>>;
using UniqueMemoryDc = UniqueHandle<handle_traits::MemoryDc>;
using UniqueView = UniqueHandle<handle_traits::View>;
using UniqueMapping = UniqueHandle<handle_traits::Kernel<struct MappingTag>>;
using UniqueEvent = UniqueHandle<handle_traits::Kernel<struct EventTag>>;
using UniqueMutex = UniqueHandle<handle_traits::Kernel<struct MutexTag>>;
using UniqueThread = UniqueHandle<handle_traits::Kernel<struct ThreadTag>>;
using UniqueProcess = UniqueHandle<handle_traits::Kernel<struct ProcessTag>>;
using UniqueSnapshot = UniqueHandle<handle_traits::KernelFile>;
using UniqueFile = UniqueHandle<handle_traits::KernelFile>;
using UniqueFind = UniqueHandle<handle_traits::Find>;
using UniqueArgv = UniqueHandle<handle_traits::Local<LPWSTR*>>;

}  // namespace corvelle::win32
