#pragma once
// The registry section store: an accessor with a root, an access mask and
// one current key (TRegistry), the section reader and writer over it
// (TRegIniFile), and our extension that erases a key tree (TQvRegIniFile).
//
// Path rules: a key path that begins with a backslash is taken from the
// root; any other path from the current key, or from the root when no key is
// open. Values are strings; numbers are kept as decimal text by the callers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace corvelle {

// "Invalid data type for '%s'" and "Failed to set data for '%s'".
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistry {
 public:
  // Root HKEY_CURRENT_USER, no key open.
  explicit TRegistry(IRegistry& registry, std::uint32_t access = reg::KEY_ALL_ACCESS);
  virtual ~TRegistry() = default;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  RegKeyHandle RootKey() const { return rootKey_; }
  // Closes the current key when the root changes.
  void SetRootKey(RegKeyHandle root);
  std::uint32_t Access() const { return access_; }
  // Applies to the keys opened from now on.
  void SetAccess(std::uint32_t access) { access_ = access; }

  RegKeyHandle CurrentKey() const { return currentKey_.get(); }
  // The current key's path from the root, without a leading backslash.
  const std::string& CurrentPath() const { return currentPath_; }

  // Makes `key` the current key (with the access mask), creating it when
  // `canCreate`. False, and the current key unchanged, when it cannot be had.
  bool OpenKey(std::string_view key, bool canCreate);
  // OpenKey without creating, with the access mask set to KEY_READ.
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();

  bool KeyExists(std::string_view key);

  // Values of the current key (of the root when none is open).
  bool ValueExists(std::string_view name);
  // A string value's text; empty when there is no such value. Throws
  // ERegistryException when the value is neither REG_SZ nor REG_EXPAND_SZ.
  std::string ReadString(std::string_view name);
  // Throws ERegistryException when the system refuses the write.
  void WriteString(std::string_view name, std::string_view value);
  // The direct subkeys of the current key, in the registry's order; empty
  // when they cannot be listed.
  std::vector<std::string> GetKeyNames();
  // Deletes `key` with everything below it. False when it is left in place.
  bool DeleteKey(std::string_view key);
  // False when there was no such value or it could not be deleted.
  bool DeleteValue(std::string_view name);

 protected:
  // Opens `key` by the path rules with the access mask, leaving the current
  // key as it is; an empty owner when that fails.
  UniqueRegKey OpenPath(std::string_view key, bool canCreate);

  IRegistry& registry_;

 private:
  RegKeyHandle BaseKey(bool relative) const;
  RegKeyHandle ValueKey() const { return currentKey_ ? currentKey_.get() : rootKey_; }

  RegKeyHandle rootKey_ = reg::HKEY_CURRENT_USER;
  std::uint32_t access_;
  UniqueRegKey currentKey_;
  std::string currentPath_;
};

class TRegIniFile : public TRegistry {
 public:
  using TRegistry::ReadString;
  using TRegistry::TRegistry;
  using TRegistry::WriteString;

  // Value `ident` of key `section` (by the path rules; empty: the current
  // key), or `defaultValue` when the key or the value is missing. Throws
  // ERegistryException for a value of another type. The current key stays.
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view defaultValue);
  // Creates `section` if needed and writes `value` as string value `ident`.
  // Throws ERegistryException when the key cannot be created or the write is
  // refused. The current key stays.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
};

class TQvRegIniFile : public TRegIniFile {
 public:
  using TRegIniFile::TRegIniFile;

  // Deletes `key` (a full path from the root) with all its subkeys. Not
  // recursive: the plain DeleteKey. Recursive: level by level, with full
  // access, skipping what cannot be opened; afterwards the previously current
  // key is open again with the previous access mask, whatever happened. No
  // result; a missing key is not an error.
  void DeleteKeyTree(std::string_view key, bool recursive);

 private:
  void DeleteTree(const std::string& key);
};

}  // namespace corvelle
