// The main window's settings in the registry: read once while the window is
// made, written when it is destroyed and when Windows asks whether the
// session may end.

#include "app/settings.h"

#include <charconv>
#include <exception>
#include <stdexcept>

#include "support/utils.h"

namespace corvelle {
namespace {

// A check box (and the stay-on-top button) takes the number's lowest byte.
bool LowByteSet(std::int32_t value) { return (value & 0xFF) != 0; }

// Reads one value after another under the settings key, noting each one
// that could be read.
class Reader {
 public:
  Reader(TRegIniFile& reader, SettingsRead& read)
      : reader_(reader), read_(read), key_(SettingsKey()) {}

  std::string String(std::string_view name, std::string_view defaultValue) {
    return reader_.ReadString(key_, name, defaultValue);
  }
  std::int32_t Number(std::string_view name, std::int32_t defaultValue) {
    return ParseSettingNumber(String(name, std::to_string(defaultValue)));
  }

  // Runs `read`, which throws for a value that cannot be read; answers
  // whether it could.
  template <typename Read>
  bool Try(Setting setting, Read&& read) {
    try {
      read();
    } catch (const std::exception&) {
      return false;
    }
    read_.Add(setting);
    return true;
  }

 private:
  TRegIniFile& reader_;
  SettingsRead& read_;
  std::string key_;
};

}  // namespace

std::string SettingsKey() { return JoinPath(SettingsBaseKey, SettingsSubKey); }

std::string AutoHideFilesKey() {
  return JoinPath(SettingsBaseKey, JoinPath(SettingsSubKey, AutoHideFilesSubKey));
}

std::int32_t ParseSettingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

SettingsRead LoadMainSettings(TRegIniFile& reader, MainSettings& s) {
  SettingsRead read;
  Reader r(reader, read);
  const MainSettings defaults;
  auto hotKey = [&](std::string_view name, TShortCut& value, TShortCut defaultValue) {
    value = static_cast<TShortCut>(r.Number(name, defaultValue));
  };
  auto lowByte = [&](std::string_view name, bool& value) { value = LowByteSet(r.Number(name, 0)); };

  r.Try(Setting::ShowHotKey, [&] { hotKey("ShowHotKey", s.showHotKey, defaults.showHotKey); });
  r.Try(Setting::ShowTrayMenuHotKey,
        [&] { hotKey("ShowTrayMenuHotKey", s.showTrayMenuHotKey, defaults.showTrayMenuHotKey); });
  r.Try(Setting::MinimizeHotKey,
        [&] { hotKey("MinimizeHotKey", s.minimizeHotKey, defaults.minimizeHotKey); });
  // Any number but 0, where the other switches look at the lowest byte.
  r.Try(Setting::HideTrayIcon, [&] { s.hideTrayIcon = r.Number("HideTrayIcon", 0) != 0; });
  r.Try(Setting::MainWindowTransparency, [&] {
    s.mainWindowTransparency = r.Number("MainWindowTransparency", defaults.mainWindowTransparency);
  });
  r.Try(Setting::TaskbarTransparency, [&] {
    s.taskbarTransparency = r.Number("TaskbarTransparency", defaults.taskbarTransparency);
  });
  r.Try(Setting::NotLoadAtStartup, [&] { lowByte("NotLoadAtStartup", s.notLoadAtStartup); });
  r.Try(Setting::InactiveInterval,
        [&] { s.inactiveInterval = r.Number("InactiveInterval", defaults.inactiveInterval); });
  r.Try(Setting::StayOnTop, [&] { lowByte("StayOnTop", s.stayOnTop); });
  r.Try(Setting::AddNewIconToBegin, [&] { lowByte("AddNewIconToBegin", s.addNewIconToBegin); });
  r.Try(Setting::RevertIconsMenu, [&] { lowByte("RevertIconsMenu", s.revertIconsMenu); });
  r.Try(Setting::ShowNameOfExecutable,
        [&] { lowByte("ShowNameOfExecutable", s.showNameOfExecutable); });
  r.Try(Setting::HideLongTimeNotUsed,
        [&] { lowByte("HideLongTimeNotUsed", s.hideLongTimeNotUsed); });
  r.Try(Setting::RecentlyUsedInterval, [&] {
    s.recentlyUsedInterval = r.Number("RecentlyUsedInterval", defaults.recentlyUsedInterval);
  });

  // The window's place as one: a bad value skips the ones after it.
  if (r.Try(Setting::Left, [&] { s.left = r.Number("Left", defaults.left); }) &&
      r.Try(Setting::Top, [&] { s.top = r.Number("Top", defaults.top); }) &&
      r.Try(Setting::Width, [&] { s.width = r.Number("Width", defaults.width); })) {
    r.Try(Setting::Height, [&] { s.height = r.Number("Height", defaults.height); });
  }

  // A bad value here ends the reading, the language included.
  if (!r.Try(Setting::IfNoTitleThenExeName,
             [&] { lowByte("IfNoTitleThenExeName", s.ifNoTitleThenExeName); })) {
    return read;
  }
  r.Try(Setting::LangFileName, [&] { s.langFileName = r.String("LangFileName", ""); });
  return read;
}

bool SaveMainSettings(TRegIniFile& writer, const MainSettings& s) {
  if (!writer.OpenKey(SettingsKey(), true)) return false;
  auto write = [&](std::string_view name, std::int64_t value) {
    writer.WriteString(name, std::to_string(value));
  };
  write("ShowHotKey", s.showHotKey);
  write("ShowTrayMenuHotKey", s.showTrayMenuHotKey);
  write("MinimizeHotKey", s.minimizeHotKey);
  write("HideTrayIcon", s.hideTrayIcon);
  write("MainWindowTransparency", s.mainWindowTransparency);
  write("TaskbarTransparency", s.taskbarTransparency);
  write("NotLoadAtStartup", s.notLoadAtStartup);
  write("InactiveInterval", s.inactiveInterval);
  write("StayOnTop", s.stayOnTop);
  write("AddNewIconToBegin", s.addNewIconToBegin);
  write("RevertIconsMenu", s.revertIconsMenu);
  write("ShowNameOfExecutable", s.showNameOfExecutable);
  write("HideLongTimeNotUsed", s.hideLongTimeNotUsed);
  write("RecentlyUsedInterval", s.recentlyUsedInterval);
  write("Left", s.left);
  write("Top", s.top);
  write("Width", s.width);
  write("Height", s.height);
  if (!s.langFileName.empty()) writer.WriteString("LangFileName", s.langFileName);
  return true;
}

}  // namespace corvelle
