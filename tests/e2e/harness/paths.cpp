/*
 * Builds the paths the tests use: the running exe's folder plus a tool name, the tray client and
 * hook library chosen by one environment variable, and scratch names in the temporary folder kept
 * apart by process id and a counter.
 */
#include "tests/e2e/harness/paths.h"

#include <atomic>
#include <vector>

#include "platform/win32/win32_api.h"

namespace corvelle::e2e {

std::string ToolPath(std::string_view name) {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = 0;
  // GetModuleFileNameW returns the full buffer size when it had to cut the path short, so the
  // buffer doubles until the whole path fits.
  while ((length = ::GetModuleFileNameW(nullptr, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) == buffer.size()) {
    buffer.resize(buffer.size() * 2);
  }
  std::wstring path(buffer.data(), length);
  path.erase(path.find_last_of(L"\\/") + 1);
  return Narrow(path) + std::string(name);
}

bool ClientIs64Bit() {
  char value[8] = {};
  const DWORD length = ::GetEnvironmentVariableA("CORVELLE_E2E_CLIENT64", value, sizeof value);
  // Only the exact value "1" counts: "10" gives length 2, and a value too long for the buffer
  // makes the call return the size it needs.
  return length == 1 && value[0] == '1';
}

std::string ClientName() { return ClientIs64Bit() ? "trayclient64.exe" : "trayclient.exe"; }

std::string ClientHookLibraryName() { return ClientIs64Bit() ? "Razido64.dll" : "Razido.dll"; }

std::string TempFilePath(std::string_view stem, std::string_view extension) {
  static std::atomic<unsigned> counter{0};
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, folder);
  return Narrow(folder) + std::string(stem) + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(++counter) + std::string(extension);
}

}  // namespace corvelle::e2e
