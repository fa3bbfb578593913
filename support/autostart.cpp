/*
 * Keeps one logon-start string value under a Run or RunOnce key, under the local machine or the
 * current user. Every read, write and removal goes through the single `registry_` accessor, and
 * each selects its root again before opening, so no call depends on the key a previous one left
 * open. The setters call `RemoveEntry` before they store the new setting, because `RemoveEntry`
 * finds the value by the current alias, kind and key. `lastWriteFailed_` carries one
 * `WriteEntry`'s outcome into the next to decide whether a failure is thrown.
 */
#include "support/autostart.h"

#include <utility>

namespace corvelle {

TWinAutostart::TWinAutostart(Platform& platform, std::string alias, std::string appParams,
                             TAutoStartKind autoStartKind, TAutoStartKey autoStartKey)
    : platform_(platform),
      registry_(platform.registry, reg::KEY_ALL_ACCESS),
      alias_(std::move(alias)),
      appParams_(std::move(appParams)),
      autoStartKind_(autoStartKind),
      autoStartKey_(autoStartKey) {}

// `askCurrentUser` selects the current user's root and `askLocalMachine` the machine's.
RegKeyHandle TWinAutostart::Root() const {
  return autoStartKind_ == TAutoStartKind::askLocalMachine ? reg::HKEY_LOCAL_MACHINE
                                                           : reg::HKEY_CURRENT_USER;
}

std::string_view TWinAutostart::KeyPath() const {
  return autoStartKey_ == TAutoStartKey::askRun ? RunKeyPath : RunOnceKeyPath;
}

// Leaves `root` selected on the shared accessor. A key that cannot be opened read-only gives
// false, and a value with empty data counts as absent.
bool TWinAutostart::ReadFrom(RegKeyHandle root) {
  registry_.SetRootKey(root);
  if (!registry_.OpenKeyReadOnly(KeyPath())) return false;
  return !registry_.ReadString(alias_).empty();
}

bool TWinAutostart::AutoStart() {
  // For the current-user kind this is one read; only the machine kind also looks at the user's
  // key.
  if (ReadFrom(Root())) return true;
  return HasFallback() && ReadFrom(reg::HKEY_CURRENT_USER);
}

void TWinAutostart::SetAutoStart(bool value) {
  // Removing first clears copies under both roots, so a new write cannot leave a stale duplicate
  // behind.
  RemoveEntry();
  if (value) WriteEntry();
}

// With a path of C:\Apps\x.exe and params "-min" this gives "C:\Apps\x.exe" in double quotes, a
// blank, then -min; empty params leave a trailing blank.
std::string TWinAutostart::EntryData() {
  // In quotes: with blanks in an unquoted path, Windows would try
  // "C:\Program.exe" first.
  return "\"" + platform_.system.ExecutablePath() + "\" " + appParams_;
}

bool TWinAutostart::OpenRunKeyForWriting(RegKeyHandle root, bool canCreate) {
  registry_.SetRootKey(root);
  // The access is set again here before every open, so a write does not rely on what `ReadFrom`
  // selected.
  registry_.SetAccess(reg::KEY_ALL_ACCESS);
  return registry_.OpenKey(KeyPath(), canCreate);
}

bool TWinAutostart::TryWrite(RegKeyHandle root, bool canCreate) {
  if (!OpenRunKeyForWriting(root, canCreate)) return false;
  try {
    registry_.WriteString(alias_, EntryData());
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

void TWinAutostart::WriteEntry() {
  bool written = TryWrite(Root(), false);
  if (written && HasFallback()) {
    // Through an accessor of its own: the machine's key stays the open one.
    TRegistry user(platform_.registry, reg::KEY_ALL_ACCESS);
    // The key is not created just to delete from it.
    if (user.OpenKey(KeyPath(), false)) user.DeleteValue(alias_);
  } else if (!written && HasFallback()) {
    // A user may always keep a run key of their own.
    written = TryWrite(reg::HKEY_CURRENT_USER, true);
  }
  // Trace: a first failure throws and sets the flag, a second failure returns quietly, and a
  // success clears the flag so that the next failure throws again.
  const bool repeated = lastWriteFailed_;
  lastWriteFailed_ = !written;
  if (written || repeated) return;
  throw ERegistryException("Failed to set data for '" + alias_ + "'");
}

void TWinAutostart::RemoveFrom(RegKeyHandle root) {
  if (!OpenRunKeyForWriting(root, false)) return;
  registry_.DeleteValue(alias_);
}

void TWinAutostart::RemoveEntry() {
  RemoveFrom(Root());
  if (HasFallback()) RemoveFrom(reg::HKEY_CURRENT_USER);
}

void TWinAutostart::SetAlias(std::string alias) {
  // A case-only rename keeps the entry, since registry value names ignore case.
  if (!platform_.system.AnsiSameText(alias, alias_)) RemoveEntry();
  alias_ = std::move(alias);
}

void TWinAutostart::SetAppParams(std::string appParams) {
  if (appParams != appParams_) RemoveEntry();
  appParams_ = std::move(appParams);
}

void TWinAutostart::SetAutoStartKind(TAutoStartKind kind) {
  if (kind != autoStartKind_) RemoveEntry();
  autoStartKind_ = kind;
}

void TWinAutostart::SetAutoStartKey(TAutoStartKey key) {
  if (key != autoStartKey_) RemoveEntry();
  autoStartKey_ = key;
}

}  // namespace corvelle
