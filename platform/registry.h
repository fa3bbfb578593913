#pragma once
// The registry (advapi32). Each operation is the image of the ANSI call it is
// named after and answers that call's Win32 error code: ERROR_SUCCESS (0) or
// the reason it failed. Nothing here throws for a refused or missing key.
//
// Handles: the two roots are the predefined constants below and are never
// closed; every other handle comes from OpenKey or CreateKey and is closed
// once with CloseKey (UniqueRegKey does that).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvelle {

// An open key. Pointer-sized, as HKEY is on either bitness.
using RegKeyHandle = std::uintptr_t;
using RegError = std::int32_t;

namespace reg {
inline constexpr RegKeyHandle HKEY_CURRENT_USER = 0x80000001u;
inline constexpr RegKeyHandle HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t DELETE = 0x00010000;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

inline constexpr RegError ERROR_SUCCESS = 0;
inline constexpr RegError ERROR_FILE_NOT_FOUND = 2;
inline constexpr RegError ERROR_ACCESS_DENIED = 5;
inline constexpr RegError ERROR_INVALID_HANDLE = 6;
inline constexpr RegError ERROR_KEY_DELETED = 1018;

inline bool IsRootKey(RegKeyHandle key) {
  return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}
}  // namespace reg

class IRegistry {
 public:
  virtual ~IRegistry() = default;

  // RegOpenKeyExA: `subKey` is a backslash-separated path below `parent`
  // (empty: a new handle to `parent` itself). ERROR_FILE_NOT_FOUND when a
  // part is missing, ERROR_ACCESS_DENIED when `access` is not granted.
  virtual RegError OpenKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                           RegKeyHandle& result) = 0;
  // RegCreateKeyExA (non-volatile): opens the key, creating every missing
  // part of the path.
  virtual RegError CreateKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                             RegKeyHandle& result) = 0;
  // RegCloseKey.
  virtual RegError CloseKey(RegKeyHandle key) = 0;

  // RegQueryValueExA: the value's type and its raw bytes (string data as
  // stored, terminating NUL included when the writer stored one).
  // ERROR_FILE_NOT_FOUND when there is no such value.
  virtual RegError QueryValue(RegKeyHandle key, std::string_view name, std::uint32_t& type,
                              std::string& data) = 0;
  // RegSetValueExA with REG_SZ and the text's bytes plus a terminating NUL.
  virtual RegError SetStringValue(RegKeyHandle key, std::string_view name,
                                  std::string_view value) = 0;

  // RegQueryInfoKeyA and RegEnumKeyExA from index 0 until ERROR_NO_MORE_ITEMS:
  // the names of the key's direct subkeys in the registry's own order.
  virtual RegError EnumKeyNames(RegKeyHandle key, std::vector<std::string>& names) = 0;

  // RegDeleteKeyA: deletes one key that has no subkeys (ERROR_ACCESS_DENIED
  // when it has some, as on the NT family).
  virtual RegError DeleteKey(RegKeyHandle parent, std::string_view subKey) = 0;
  // RegDeleteValueA.
  virtual RegError DeleteValue(RegKeyHandle key, std::string_view name) = 0;
};

// Owns one open key (a root is held but never closed). Move-only.
class UniqueRegKey {
 public:
  UniqueRegKey() = default;
  UniqueRegKey(IRegistry& registry, RegKeyHandle key) : registry_(&registry), key_(key) {}
  ~UniqueRegKey() { reset(); }
  UniqueRegKey(UniqueRegKey&& other) noexcept
      : registry_(other.registry_), key_(std::exchange(other.key_, 0)) {}
  UniqueRegKey& operator=(UniqueRegKey&& other) noexcept {
    if (this != &other) {
      reset();
      registry_ = other.registry_;
      key_ = std::exchange(other.key_, 0);
    }
    return *this;
  }
  UniqueRegKey(const UniqueRegKey&) = delete;
  UniqueRegKey& operator=(const UniqueRegKey&) = delete;

  RegKeyHandle get() const { return key_; }
  explicit operator bool() const { return key_ != 0; }

  void reset() {
    const RegKeyHandle key = std::exchange(key_, 0);
    if (key != 0 && !reg::IsRootKey(key)) registry_->CloseKey(key);
  }

 private:
  IRegistry* registry_ = nullptr;
  RegKeyHandle key_ = 0;
};

}  // namespace corvelle
