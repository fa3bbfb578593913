#include "platform/win32/win32_registry.h"

#include <string>

#include "platform/win32/win32_api.h"

// The system's names of the registry constants are taken back by
// win32_api.h; the core's (reg::) stand in, with the same values.
//
// The keys opened here are handed to the caller as plain numbers, as the
// registry calls they stand for hand them out: the caller owns each one and
// gives it back through CloseKey (the core's TRegistry does).

namespace corvelle::win32 {
namespace {

// The predefined roots are 32-bit values that 64-bit Windows expects
// sign-extended, as its own HKEY_CURRENT_USER is.
HKEY ToHkey(RegKeyHandle key) {
  if (reg::IsRootKey(key)) {
    return reinterpret_cast<HKEY>(
        static_cast<std::intptr_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(key))));
  }
  return reinterpret_cast<HKEY>(key);
}

RegKeyHandle FromHkey(HKEY key) { return reinterpret_cast<RegKeyHandle>(key); }

}  // namespace

RegError Win32Registry::OpenKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                                RegKeyHandle& result) {
  HKEY key = nullptr;
  const LONG error = RegOpenKeyExA(ToHkey(parent), std::string(subKey).c_str(), 0, access, &key);
  if (error == reg::ERROR_SUCCESS) result = FromHkey(key);
  return error;
}

RegError Win32Registry::CreateKey(RegKeyHandle parent, std::string_view subKey,
                                  std::uint32_t access, RegKeyHandle& result) {
  HKEY key = nullptr;
  const LONG error = RegCreateKeyExA(ToHkey(parent), std::string(subKey).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  if (error == reg::ERROR_SUCCESS) result = FromHkey(key);
  return error;
}

RegError Win32Registry::CloseKey(RegKeyHandle key) {
  if (reg::IsRootKey(key)) return reg::ERROR_SUCCESS;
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
  for (int attempt = 0; error == reg::ERROR_SUCCESS && attempt < 8; ++attempt) {
    data.resize(size);
    DWORD got = size;
    error = RegQueryValueExA(ToHkey(key), valueName.c_str(), nullptr, &valueType,
                             reinterpret_cast<BYTE*>(data.data()), &got);
    if (error == reg::ERROR_SUCCESS) {
      data.resize(got);
      type = valueType;
      return reg::ERROR_SUCCESS;
    }
    if (error == ERROR_MORE_DATA) {
      size = got;
      error = reg::ERROR_SUCCESS;
    }
  }
  return error == reg::ERROR_SUCCESS ? ERROR_MORE_DATA : error;
}

RegError Win32Registry::SetStringValue(RegKeyHandle key, std::string_view name,
                                       std::string_view value) {
  const std::string data(value);  // with its terminating NUL
  if (data.size() >= MAXDWORD) return ERROR_INVALID_PARAMETER;
  return RegSetValueExA(ToHkey(key), std::string(name).c_str(), 0, reg::REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
}

RegError Win32Registry::EnumKeyNames(RegKeyHandle key, std::vector<std::string>& names) {
  names.clear();
  DWORD maxLength = 0;
  LONG error = RegQueryInfoKeyA(ToHkey(key), nullptr, nullptr, nullptr, nullptr, &maxLength,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (error != reg::ERROR_SUCCESS) return error;
  std::string buffer(maxLength + 1, '\0');
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    error = RegEnumKeyExA(ToHkey(key), index, buffer.data(), &length, nullptr, nullptr, nullptr,
                          nullptr);
    if (error == ERROR_NO_MORE_ITEMS) return reg::ERROR_SUCCESS;
    if (error == ERROR_MORE_DATA && buffer.size() < 65536) {  // a longer name came meanwhile
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != reg::ERROR_SUCCESS) return error;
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
