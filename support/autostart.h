#pragma once
// TWinAutostart keeps the registry value that makes Windows start the
// program when the user logs on: one string value under a run key.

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
  // compared with our path). False when the run key cannot be read; throws
  // ERegistryException when the value is not a string.
  bool AutoStart();
  // Removes the value, then writes it again when `value`.
  void SetAutoStart(bool value);

  // Writes the value: the executable's path in double quotes, a blank, then
  // AppParams. Does nothing when the run key cannot be opened with full
  // access; run keys are never created. Throws ERegistryException when the
  // write is refused.
  void WriteEntry();
  // Deletes the value; a missing value or run key is no error.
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
  // Selects the root and opens the run key with full access, never creating it.
  bool OpenRunKeyForWriting();
  RegKeyHandle Root() const;
  std::string_view KeyPath() const;

  Platform& platform_;
  TRegistry registry_;
  std::string alias_;
  std::string appParams_;
  TAutoStartKind autoStartKind_;
  TAutoStartKey autoStartKey_;
};

}  // namespace corvelle
