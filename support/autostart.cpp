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

RegKeyHandle TWinAutostart::Root() const {
  return autoStartKind_ == TAutoStartKind::askLocalMachine ? reg::HKEY_LOCAL_MACHINE
                                                           : reg::HKEY_CURRENT_USER;
}

std::string_view TWinAutostart::KeyPath() const {
  return autoStartKey_ == TAutoStartKey::askRun ? RunKeyPath : RunOnceKeyPath;
}

bool TWinAutostart::AutoStart() {
  registry_.SetRootKey(Root());
  if (!registry_.OpenKeyReadOnly(KeyPath())) return false;
  return !registry_.ReadString(alias_).empty();
}

void TWinAutostart::SetAutoStart(bool value) {
  RemoveEntry();
  if (value) WriteEntry();
}

std::string TWinAutostart::EntryData() {
  // In quotes: with blanks in an unquoted path, Windows would try
  // "C:\Program.exe" first.
  return "\"" + platform_.system.ExecutablePath() + "\" " + appParams_;
}

bool TWinAutostart::OpenRunKeyForWriting() {
  registry_.SetRootKey(Root());
  registry_.SetAccess(reg::KEY_ALL_ACCESS);
  return registry_.OpenKey(KeyPath(), false);
}

void TWinAutostart::WriteEntry() {
  if (!OpenRunKeyForWriting()) return;
  registry_.WriteString(alias_, EntryData());
}

void TWinAutostart::RemoveEntry() {
  if (!OpenRunKeyForWriting()) return;
  registry_.DeleteValue(alias_);
}

void TWinAutostart::SetAlias(std::string alias) {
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
