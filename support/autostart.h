#pragma once
// TWinAutostart keeps the registry value that makes Windows start the
// program when the user logs on: one string value under a run key.
//
// A machine run key is written only where this process may write it; a
// standard user's process may not, so the same value then goes to the
// current user's key of the same kind, which starts the program at this
// user's logon. Reading and removing look at both.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "support/registry.h"

namespace corvelle {

enum class TAutoStartKind : std::uint8_t { askCurrentUser = 0, askLocalMachine = 1 };
enum class TAutoStartKey : std::uint8_t { askRunOnce = 0, askRun = 1 };

inline constexpr std::string_view RunKeyPath =
    "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CurrentVersion\\Run";
inline constexpr std::string_view RunOnceKeyPath =
    "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CurrentVersion\\RunOnce";

class TWinAutostart {
 public:
  // Touches no registry value.
  TWinAutostart(Platform& platform, std::string alias, std::string appParams,
                TAutoStartKind autoStartKind, TAutoStartKey autoStartKey);
  TWinAutostart(const TWinAutostart&) = delete;
  TWinAutostart& operator=(const TWinAutostart&) = delete;

  // Whether the value exists with non-empty data (its content is not
  // compared with our path), under the run key or, for the machine, under
  // the user's fallback key. False when no such key can be read; throws
  // ERegistryException when the value is not a string.
  bool AutoStart();
  // Removes the value, then writes it again when `value`.
  void SetAutoStart(bool value);

  // Writes the value: the executable's path in double quotes, a blank, then
  // AppParams. A machine run key that cannot be opened with full access or
  // refuses the write is left alone and the value goes to the current
  // user's run key instead (made when missing); once the machine key takes
  // it, a copy left in the user's key is removed, so that only one starts
  // the program. Other run keys are never created. Throws
  // ERegistryException when no key takes the value; a failure that repeats
  // the previous call's is not thrown again, so that the periodic rewrite
  // tells the user once.
  void WriteEntry();
  // Deletes the value from the run key and from the user's fallback key; a
  // missing value or run key, or one this process may not write, is no
  // error.
  void RemoveEntry();

  const std::string& Alias() const { return alias_; }
  const std::string& AppParams() const { return appParams_; }
  TAutoStartKind AutoStartKind() const { return autoStartKind_; }
  TAutoStartKey AutoStartKey() const { return autoStartKey_; }

  // A changed setting first removes the value the old settings name; none
  // of them writes anything.
  void SetAlias(std::string alias);
  void SetAppParams(std::string appParams);
  void SetAutoStartKind(TAutoStartKind kind);
  void SetAutoStartKey(TAutoStartKey key);

  // The data that WriteEntry stores.
  std::string EntryData();

 private:
  // Selects `root` and opens the run key there with full access, creating
  // it only when `canCreate`.
  bool OpenRunKeyForWriting(RegKeyHandle root, bool canCreate);
  // Writes the value under `root`'s run key; false when the key cannot be
  // had or refuses the write.
  bool TryWrite(RegKeyHandle root, bool canCreate);
  void RemoveFrom(RegKeyHandle root);
  bool ReadFrom(RegKeyHandle root);
  // The user's key stands in for the machine's.
  bool HasFallback() const { return autoStartKind_ == TAutoStartKind::askLocalMachine; }
  RegKeyHandle Root() const;
  std::string_view KeyPath() const;

  Platform& platform_;
  TRegistry registry_;
  std::string alias_;
  std::string appParams_;
  TAutoStartKind autoStartKind_;
  TAutoStartKey autoStartKey_;
  bool lastWriteFailed_ = false;
};

}  // namespace corvelle
