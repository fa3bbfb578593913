/*
 * Declares the advapi32-backed IRegistry. Keys travel as RegKeyHandle values that the caller
 * closes through CloseKey, and every call returns the system's error code.
 */
#pragma once
// The registry through advapi32's ANSI calls.

#include "platform/registry.h"

namespace corvelle::win32 {

class Win32Registry final : public IRegistry {
 public:
  RegError OpenKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                   RegKeyHandle& result) override;
  RegError CreateKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                     RegKeyHandle& result) override;
  // For a predefined root key this does nothing and reports success.
  RegError CloseKey(RegKeyHandle key) override;
  // Retries when the value grows between the size query and the read, and gives ERROR_MORE_DATA
  // after repeated growth.
  RegError QueryValue(RegKeyHandle key, std::string_view name, std::uint32_t& type,
                      std::string& data) override;
  RegError SetStringValue(RegKeyHandle key, std::string_view name, std::string_view value) override;
  RegError EnumKeyNames(RegKeyHandle key, std::vector<std::string>& names) override;
  RegError DeleteKey(RegKeyHandle parent, std::string_view subKey) override;
  RegError DeleteValue(RegKeyHandle key, std::string_view name) override;
};

}  // namespace corvelle::win32
