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

// GDI objects the program made (fonts, brushes, bitmaps), and memory device
// contexts.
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
using UniqueFont = UniqueHandle<handle_traits::GdiObject<HFONT>>;
using UniqueBrush = UniqueHandle<handle_traits::GdiObject<HBRUSH>>;

// A window's device context (the screen's for a null window), which GetDC
// lends and ReleaseDC must give back to that same window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  ~WindowDc() { reset(); }

  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  WindowDc(WindowDc&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = other.window_;
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }

  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  void reset() noexcept {
    if (dc_ != nullptr) ::ReleaseDC(window_, std::exchange(dc_, nullptr));
  }

  HWND window_;
  HDC dc_;
};

// An object selected into a device context for the owner's life: the object
// it replaced goes back in, so that the context never ends up holding one that
// is deleted before it. Selecting nothing (a null object or context) is no
// selection, and neither is a selection the system refused.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) noexcept
      : dc_(dc),
        previous_(dc != nullptr && object != nullptr ? ::SelectObject(dc, object) : nullptr) {
    if (previous_ == HGDI_ERROR) previous_ = nullptr;
  }
  ~SelectedObject() { reset(); }

  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  SelectedObject(SelectedObject&& other) noexcept
      : dc_(other.dc_), previous_(std::exchange(other.previous_, nullptr)) {}
  SelectedObject& operator=(SelectedObject&& other) noexcept {
    if (this != &other) {
      reset();
      dc_ = other.dc_;
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }

 private:
  void reset() noexcept {
    if (previous_ != nullptr) ::SelectObject(dc_, std::exchange(previous_, nullptr));
  }

  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace corvelle::win32
