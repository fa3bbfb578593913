/*
 * Converts text between a code page and UTF-16, and reads a file's remaining bytes into a string.
 * Each conversion calls the system twice: once with no buffer to learn the length, then again to
 * fill a string of exactly that size.
 */
#include "platform/win32/strings.h"

namespace corvelle::win32 {

std::wstring Widen(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The input length is passed explicitly, so no terminator is needed or counted in the answer.
  const int size = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), size);
  return result;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), length, result.data(), size, nullptr, nullptr);
  return result;
}

std::string ReadAll(HANDLE file) {
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  // The loop ends on a failed read or a zero-byte read at end of file; whatever was read before
  // either stays in the result.
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  return text;
}

}  // namespace corvelle::win32
