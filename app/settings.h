#pragma once
// Where the main window keeps its settings: string values under one key of
// HKEY_CURRENT_USER, numbers as decimal text, booleans as "0" and "1"; the
// remembered icon parameters in a subkey. MainSettings is the stored values
// as one plain value; the main window applies it to its controls after a
// load and reads it back from them for a save.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/main_form_layout.h"
#include "app/main_hot_keys.h"
#include "framework/sets.h"
#include "support/registry.h"

namespace corvelle {

inline constexpr std::string_view SettingsBaseKey = "\\Software\\Wystan\\Corvelle\\";
inline constexpr std::string_view SettingsSubKey = "TrayIconManager";
inline constexpr std::string_view AutoHideFilesSubKey = "AutoHideFiles";

inline constexpr int InactiveIntervalMin = 500;
inline constexpr int InactiveIntervalMax = 1000000;
inline constexpr int RecentlyUsedIntervalMin = 1;
inline constexpr int RecentlyUsedIntervalMax = 1000000;
inline constexpr int TransparencyMin = 30;
inline constexpr int TransparencyMax = 255;

// The settings key, and the key of the remembered icon parameters.
std::string SettingsKey();
std::string AutoHideFilesKey();

// The stored values, with what a first run takes. The ranges are the
// controls' to enforce: a value is kept here as it was stored.
struct MainSettings {
  TShortCut showHotKey = DefaultShowMainWindowHotKey;
  TShortCut showTrayMenuHotKey = DefaultShowTrayMenuHotKey;
  TShortCut minimizeHotKey = DefaultMinimizeToTrayHotKey;
  bool hideTrayIcon = false;
  int mainWindowTransparency = TransparencyMax;
  int taskbarTransparency = TransparencyMax;
  bool notLoadAtStartup = false;
  int inactiveInterval = 3000;
  bool stayOnTop = false;
  bool addNewIconToBegin = false;
  bool revertIconsMenu = false;
  bool showNameOfExecutable = false;
  bool hideLongTimeNotUsed = false;
  int recentlyUsedInterval = 5;
  int left = DesignToPixels(MainFormLeft);
  int top = DesignToPixels(MainFormTop);
  int width = DesignToPixels(MainFormWidth);
  int height = DesignToPixels(MainFormHeight);
  // Read, never written.
  bool ifNoTitleThenExeName = false;
  // The chosen language file's name; empty for none.
  std::string langFileName;
};

// The stored values, one each, as a load may or may not have read them.
enum class Setting : std::uint8_t {
  ShowHotKey,
  ShowTrayMenuHotKey,
  MinimizeHotKey,
  HideTrayIcon,
  MainWindowTransparency,
  TaskbarTransparency,
  NotLoadAtStartup,
  InactiveInterval,
  StayOnTop,
  AddNewIconToBegin,
  RevertIconsMenu,
  ShowNameOfExecutable,
  HideLongTimeNotUsed,
  RecentlyUsedInterval,
  Left,
  Top,
  Width,
  Height,
  IfNoTitleThenExeName,
  LangFileName,
};

// Which values a load read: a missing value counts as read, with its
// default; one that could not be read does not.
class SettingsRead {
 public:
  bool Has(Setting setting) const { return (bits_ & Bit(setting)) != 0; }
  void Add(Setting setting) { bits_ |= Bit(setting); }

 private:
  static std::uint32_t Bit(Setting setting) { return 1u << static_cast<unsigned>(setting); }
  std::uint32_t bits_ = 0;
};

// Reads the settings key into `settings`: a missing value takes its
// default, one that cannot be read (not a number, not a string) keeps what
// `settings` had and is left out of the answer. Each value stands alone,
// but the window's place is read as one: a bad "Left", "Top", "Width" or
// "Height" leaves it and the ones after it. A bad "IfNoTitleThenExeName"
// ends the reading there, the language with it. Never throws for a value.
SettingsRead LoadMainSettings(TRegIniFile& reader, MainSettings& settings);

// Writes every value but the read-only one under the settings key, made if
// needed, in a fixed order; the language only when one is chosen. False
// when the key cannot be made. Throws ERegistryException when a write is
// refused, the values before it written.
bool SaveMainSettings(TRegIniFile& writer, const MainSettings& settings);

// A stored number: optional leading blanks, an optional sign and decimal
// digits that fit 32 bits. Throws std::invalid_argument for anything else.
std::int32_t ParseSettingNumber(std::string_view text);

}  // namespace corvelle
