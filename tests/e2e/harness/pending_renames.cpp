/*
 * Reads the PendingFileRenameOperations value under the Session Manager key and returns it as
 * upper-cased UTF-8 text, one entry a line.
 */
#include "tests/e2e/harness/pending_renames.h"

#include <algorithm>
#include <cctype>

#include "platform/registry.h"
#include "platform/win32/handles.h"
#include "platform/win32/strings.h"
#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

std::string PendingRenames() {
  constexpr wchar_t kKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  constexpr wchar_t kValue[] = L"PendingFileRenameOperations";
  // The system's own spelling of the root (the core's names hide <windows.h>'s).
  const auto root =
      reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(reg::HKEY_LOCAL_MACHINE)));
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, kKey, 0, reg::KEY_QUERY_VALUE, &opened) != reg::ERROR_SUCCESS) {
    return {};
  }
  win32::UniqueKey key(opened);
  DWORD type = 0, size = 0;
  // This first query passes no buffer and only learns the value's size in bytes; a missing key or
  // value gives the empty string.
  if (::RegQueryValueExW(key.get(), kValue, nullptr, &type, nullptr, &size) != reg::ERROR_SUCCESS) {
    return {};
  }
  std::wstring data(size / sizeof(wchar_t), L'\0');
  ::RegQueryValueExW(key.get(), kValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                     &size);
  // The value is a list of strings, each ended by a null, so every terminator, the list's final
  // ones included, becomes a line end.
  std::replace(data.begin(), data.end(), L'\0', L'\n');
  std::string text = win32::Narrow(data);
  // The text is upper-cased byte by byte, after it has become UTF-8.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace corvelle::e2e
