/*
 * Wraps IRegistry in an accessor that holds a root key, an access mask, and one owned current key
 * with its path. Split marks each key path as relative or from the root, and OpenPath resolves it
 * against BaseKey. OpenKey then replaces the current key and rebuilds currentPath_. Value
 * operations act on ValueKey, which is the current key or else the root. TRegIniFile opens a
 * section key only for the length of one read or write. TQvRegIniFile deletes trees by reopening
 * keys level by level, then restores the earlier current key and mask.
 */
#include "support/registry.h"

#include <optional>
#include <utility>

#include "support/utils.h"

namespace corvelle {
namespace {

struct SplitPath {
  bool relative;
  std::string_view rest;
};

SplitPath Split(std::string_view key) {
  // "\\Software\\X" gives {false, "Software\\X"}; only one leading backslash is removed.
  if (!key.empty() && key.front() == '\\') return {false, key.substr(1)};
  return {true, key};
}

[[noreturn]] void ThrowInvalidType(std::string_view name) {
  throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

[[noreturn]] void ThrowSetFailed(std::string_view name) {
  throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

// The text of string value `name` of `key`; nothing when the value cannot be
// read at all (missing, or the key refuses), an error when it is no string.
std::optional<std::string> QueryString(IRegistry& registry, RegKeyHandle key,
                                       std::string_view name) {
  std::uint32_t type = 0;
  std::string data;
  // Any failed query gives nullopt, which callers turn into an empty string or their default.
  if (registry.QueryValue(key, name, type, data) != reg::ERROR_SUCCESS) return std::nullopt;
  if (type != reg::REG_SZ && type != reg::REG_EXPAND_SZ) ThrowInvalidType(name);
  // Stored with its terminating NUL, or without one by a careless writer.
  data.resize(data.find('\0') == std::string::npos ? data.size() : data.find('\0'));
  return data;
}

void SetString(IRegistry& registry, RegKeyHandle key, std::string_view name,
               std::string_view value) {
  if (registry.SetStringValue(key, name, value) != reg::ERROR_SUCCESS) ThrowSetFailed(name);
}

// Deletes `subKey` of `parent` after its subkeys, deepest first: RegDeleteKey
// removes only keys without subkeys.
bool DeleteTreeBelow(IRegistry& registry, RegKeyHandle parent, std::string_view subKey,
                     std::uint32_t access) {
  RegKeyHandle handle = 0;
  // A key that cannot be opened keeps its subkeys untouched. The DeleteKey below is still tried,
  // and it succeeds only if the key has no subkeys.
  if (registry.OpenKey(parent, subKey, access, handle) == reg::ERROR_SUCCESS) {
    // The handle closes at the end of this block, before the key itself is deleted.
    UniqueRegKey key(registry, handle);
    std::vector<std::string> names;
    if (registry.EnumKeyNames(key.get(), names) == reg::ERROR_SUCCESS) {
      // Child results are ignored; a child left in place makes the final DeleteKey fail, and that
      // failure is returned.
      for (const std::string& name : names) DeleteTreeBelow(registry, key.get(), name, access);
    }
  }
  return registry.DeleteKey(parent, subKey) == reg::ERROR_SUCCESS;
}

}  // namespace

TRegistry::TRegistry(IRegistry& registry, std::uint32_t access)
    : registry_(registry), access_(access) {}

void TRegistry::SetRootKey(RegKeyHandle root) {
  // Setting the same root keeps the current key open.
  if (root == rootKey_) return;
  CloseKey();
  rootKey_ = root;
}

RegKeyHandle TRegistry::BaseKey(bool relative) const {
  // A relative path with no key open is taken from the root.
  return relative && currentKey_ ? currentKey_.get() : rootKey_;
}

UniqueRegKey TRegistry::OpenPath(std::string_view key, bool canCreate) {
  const auto [relative, rest] = Split(key);
  RegKeyHandle handle = 0;
  // An empty path names the base key itself, which is never created.
  const RegError error = canCreate && !rest.empty()
                             ? registry_.CreateKey(BaseKey(relative), rest, access_, handle)
                             : registry_.OpenKey(BaseKey(relative), rest, access_, handle);
  // Failure gives an empty owner; the error code is not kept.
  if (error != reg::ERROR_SUCCESS) return {};
  return UniqueRegKey(registry_, handle);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  UniqueRegKey opened = OpenPath(key, canCreate);
  // Failure returns before anything is assigned, so the current key and path stay unchanged.
  if (!opened) return false;
  const auto [relative, rest] = Split(key);
  std::string path;
  // With current path "Software\\A", key "B" gives "Software\\A\\B", "\\X" gives "X", and an empty
  // relative key keeps "Software\\A".
  if (relative && currentKey_) path = currentPath_;
  if (!rest.empty()) path = path.empty() ? std::string(rest) : JoinPath(path, rest);
  currentKey_ = std::move(opened);
  currentPath_ = std::move(path);
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  // The mask stays KEY_READ for every later open as well.
  SetAccess(reg::KEY_READ);
  return OpenKey(key, false);
}

void TRegistry::CloseKey() {
  currentKey_.reset();
  currentPath_.clear();
}

bool TRegistry::KeyExists(std::string_view key) {
  // KEY_QUERY_VALUE is enough to open the key; the caller's mask is put back afterwards.
  const std::uint32_t access = std::exchange(access_, reg::KEY_QUERY_VALUE);
  const bool exists = static_cast<bool>(OpenPath(key, false));
  access_ = access;
  return exists;
}

bool TRegistry::ValueExists(std::string_view name) {
  std::uint32_t type = 0;
  std::string data;
  // A value of any type counts; only whether the query succeeds matters.
  return registry_.QueryValue(ValueKey(), name, type, data) == reg::ERROR_SUCCESS;
}

std::string TRegistry::ReadString(std::string_view name) {
  return QueryString(registry_, ValueKey(), name).value_or(std::string{});
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  SetString(registry_, ValueKey(), name, value);
}

std::vector<std::string> TRegistry::GetKeyNames() {
  std::vector<std::string> names;
  // A failed listing returns no names, not a partial list.
  if (registry_.EnumKeyNames(ValueKey(), names) != reg::ERROR_SUCCESS) names.clear();
  return names;
}

bool TRegistry::DeleteKey(std::string_view key) {
  const auto [relative, rest] = Split(key);
  // This refuses both "" and "\\".
  if (rest.empty()) return false;  // the base key itself is not ours to delete
  return DeleteTreeBelow(registry_, BaseKey(relative), rest, access_);
}

bool TRegistry::DeleteValue(std::string_view name) {
  return registry_.DeleteValue(ValueKey(), name) == reg::ERROR_SUCCESS;
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view defaultValue) {
  // The section key is closed when `key` leaves scope. An empty section opens the base key itself.
  UniqueRegKey key = OpenPath(section, false);
  if (!key) return std::string(defaultValue);
  return QueryString(registry_, key.get(), ident).value_or(std::string(defaultValue));
}

void TRegIniFile::WriteString(std::string_view section, std::string_view ident,
                              std::string_view value) {
  UniqueRegKey key = OpenPath(section, true);
  // A key that cannot be made refuses the value as surely as a failed write.
  if (!key) ThrowSetFailed(ident);
  SetString(registry_, key.get(), ident, value);
}

void TQvRegIniFile::DeleteKeyTree(std::string_view key, bool recursive) {
  if (!recursive) {
    // TRegistry::DeleteKey already removes subkeys, using the current mask and the usual path
    // rules.
    DeleteKey(key);
    return;
  }

  // Returns the accessor to where it was, also when the deletion throws.
  struct Restore {
    TQvRegIniFile& self;
    // The path is saved with a leading backslash, so reopening starts from the root whatever is
    // open then. self is initialised first because it is declared first.
    std::string path = self.CurrentKey() != 0 ? "\\" + self.CurrentPath() : std::string{};
    std::uint32_t access = self.Access();
    ~Restore() {
      self.CloseKey();
      self.SetAccess(access);
      // The result is ignored; if the earlier key is gone, no key is left open.
      if (!path.empty()) self.OpenKey(path, false);
    }
  } restore{*this};

  // Full access is used for opening, listing and deleting at every level.
  SetAccess(reg::KEY_ALL_ACCESS);
  DeleteTree(std::string(key));
}

void TQvRegIniFile::DeleteTree(const std::string& key) {
  // A key that cannot be opened is neither deleted nor descended into.
  if (!OpenKey(key, false)) return;
  const std::vector<std::string> names = GetKeyNames();
  // Closing here makes each child path, built from `key`, resolve like `key` did, and means no
  // handle to this key is held when it is deleted.
  CloseKey();
  for (const std::string& name : names) DeleteTree(JoinPath(key, name));
  // This goes through DeleteTreeBelow, which also sweeps away anything still left below the key.
  DeleteKey(key);
}

}  // namespace corvelle
