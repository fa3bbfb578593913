#pragma once
// Where the main window keeps its settings: string values under one key of
// HKEY_CURRENT_USER, numbers as decimal text, booleans as "0" and "1"; the
// remembered icon parameters in a subkey.

#include <cstdint>
#include <string_view>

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

// A stored number: optional leading blanks, an optional sign and decimal
// digits that fit 32 bits. Throws std::invalid_argument for anything else.
std::int32_t ParseSettingNumber(std::string_view text);

}  // namespace corvelle
