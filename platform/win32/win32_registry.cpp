#include "platform/win32/win32_registry.h"

namespace {
// Taken before <windows.h> turns these names into its own macros.
constexpr corvelle::RegKeyHandle kCurrentUser = corvelle::reg::HKEY_CURRENT_USER;
constexpr corvelle::RegKeyHandle kLocalMachine = corvelle::reg::HKEY_LOCAL_MACHINE;
}  // namespace

#include <windows.h>

#include <string>

namespace corvelle::win32 {
namespace {

// The predefined roots are sign-extended pointers on 64-bit Windows, so they
// are mapped by name rather than by value.
HKEY ToHkey(RegKeyHandle key) {
  if (key == kCurrentUser) return HKEY_CURRENT_USER;
  if (key == kLocalMachine) return HKEY_LOCAL_MACHINE;
  return reinterpret_cast<HKEY>(key);
}

RegKeyHandle FromHkey(HKEY key) { return reinterpret_cast<RegKeyHandle>(key); }

bool IsRoot(RegKeyHandle key) { return key == kCurrentUser || key == kLocalMachine; }

}  // namespace

RegError Win32Registry::OpenKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                                RegKeyHandle& result) {
  HKEY key = nullptr;
  const LONG error = RegOpenKeyExA(ToHkey(parent), std::string(subKey).c_str(), 0, access, &key);
  if (error == ERROR_SUCCESS) result = FromHkey(key);
  return error;
}

RegError Win32Registry::CreateKey(RegKeyHandle parent, std::string_view subKey,
                                  std::uint32_t access, RegKeyHandle& result) {
  HKEY key = nullptr;
  const LONG error = RegCreateKeyExA(ToHkey(parent), std::string(subKey).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  if (error == ERROR_SUCCESS) result = FromHkey(key);
  return error;
}

RegError Win32Registry::CloseKey(RegKeyHandle key) {
  if (IsRoot(key)) return ERROR_SUCCESS;
  return RegCloseKey(ToHkey(key));
}

RegError Win32Registry::QueryValue(RegKeyHandle key, std::string_view name, std::uint32_t& type,
                                   std::string& data) {
  const std::string valueName(name);
  DWORD size = 0;
  DWORD valueType = 0;
  LONG error =
      RegQueryValueExA(ToHkey(key), valueName.c_str(), nullptr, &valueType, nullptr, &size);
  // The value may grow between the two calls; ask again with the new size.
  for (int attempt = 0; error == ERROR_SUCCESS && attempt < 8; ++attempt) {
    data.resize(size);
    DWORD got = size;
    error = RegQueryValueExA(ToHkey(key), valueName.c_str(), nullptr, &valueType,
                             reinterpret_cast<BYTE*>(data.data()), &got);
    if (error == ERROR_SUCCESS) {
      data.resize(got);
      type = valueType;
      return ERROR_SUCCESS;
    }
    if (error == ERROR_MORE_DATA) {
      size = got;
      error = ERROR_SUCCESS;
    }
  }
  return error == ERROR_SUCCESS ? ERROR_MORE_DATA : error;
}

RegError Win32Registry::SetStringValue(RegKeyHandle key, std::string_view name,
                                       std::string_view value) {
  const std::string data(value);  // with its terminating NUL
  if (data.size() >= MAXDWORD) return ERROR_INVALID_PARAMETER;
  return RegSetValueExA(ToHkey(key), std::string(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
}

RegError Win32Registry::EnumKeyNames(RegKeyHandle key, std::vector<std::string>& names) {
  names.clear();
  DWORD maxLength = 0;
  LONG error = RegQueryInfoKeyA(ToHkey(key), nullptr, nullptr, nullptr, nullptr, &maxLength,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (error != ERROR_SUCCESS) return error;
  std::string buffer(maxLength + 1, '\0');
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    error = RegEnumKeyExA(ToHkey(key), index, buffer.data(), &length, nullptr, nullptr, nullptr,
                          nullptr);
    if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (error == ERROR_MORE_DATA && buffer.size() < 65536) {  // a longer name came meanwhile
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != ERROR_SUCCESS) return error;
    names.emplace_back(buffer.data(), length);
    ++index;
  }
}

RegError Win32Registry::DeleteKey(RegKeyHandle parent, std::string_view subKey) {
  return RegDeleteKeyA(ToHkey(parent), std::string(subKey).c_str());
}

RegError Win32Registry::DeleteValue(RegKeyHandle key, std::string_view name) {
  return RegDeleteValueA(ToHkey(key), std::string(name).c_str());
}

}  // namespace corvelle::win32
