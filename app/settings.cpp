// The main window's settings: read once while the window is made, written
// when it is destroyed and when Windows asks whether the session may end.

#include "app/settings.h"

#include <charconv>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/main_form.h"
#include "app/main_hot_keys.h"
#include "support/registry.h"
#include "support/utils.h"

namespace corvelle {
namespace {

std::string SettingsKey() { return JoinPath(SettingsBaseKey, SettingsSubKey); }

std::string AutoHideFilesKey() {
  return JoinPath(SettingsBaseKey, JoinPath(SettingsSubKey, AutoHideFilesSubKey));
}

// A check box (and the stay-on-top button) takes the number's lowest byte.
bool LowByteSet(std::int32_t value) { return (value & 0xFF) != 0; }

}  // namespace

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

void TfrmMain::LoadSettings() {
  TRegIniFile reader(platform_.registry, reg::KEY_READ);
  const std::string key = SettingsKey();
  if (TrayIconList) TrayIconList->AutoHideList().LoadFromRegistry(&reader, AutoHideFilesKey());

  auto number = [&](std::string_view name, std::string_view defaultValue) {
    return ParseSettingNumber(reader.ReadString(key, name, defaultValue));
  };
  // Each value alone: a bad one keeps its control as it was.
  auto guarded = [](auto&& apply) {
    try {
      apply();
    } catch (const std::exception&) {
    }
  };
  auto defaultOf = [](int value) { return std::to_string(value); };

  guarded([&] {
    hkTrayIconManager.SetHotKey(static_cast<TShortCut>(
        number("ShowHotKey", defaultOf(HotKeyOf(hkMain, MainHotKey::ShowMainWindow).HotKey()))));
    HotKeyOf(hkMain, MainHotKey::ShowMainWindow).SetHotKey(hkTrayIconManager.HotKey());
  });
  guarded([&] {
    hkShowTrayMenu.SetHotKey(static_cast<TShortCut>(number(
        "ShowTrayMenuHotKey", defaultOf(HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).HotKey()))));
    HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).SetHotKey(hkShowTrayMenu.HotKey());
  });
  guarded([&] {
    HotKeyOf(hkMain, MainHotKey::MinimizeToTray)
        .SetHotKey(static_cast<TShortCut>(number(
            "MinimizeHotKey", defaultOf(HotKeyOf(hkMain, MainHotKey::MinimizeToTray).HotKey()))));
  });
  guarded([&] { chbxHideTrayIcon.SetChecked(number("HideTrayIcon", "0") != 0); });
  guarded([&] {
    trbrMainWnd.SetPosition(number("MainWindowTransparency", defaultOf(trbrMainWnd.Max())));
  });
  guarded([&] {
    trbrTaskbar.SetPosition(number("TaskbarTransparency", defaultOf(trbrTaskbar.Max())));
  });
  guarded([&] { chbxNotLoadAtStartup.SetChecked(LowByteSet(number("NotLoadAtStartup", "0"))); });
  guarded([&] {
    edInactiveInterval.SetValue(number("InactiveInterval", "3000"));
    // The list follows the edit even when the edit kept its value.
    edInactiveIntervalChange();
  });
  guarded([&] {
    btnStayOnTop.SetDown(LowByteSet(number("StayOnTop", "0")));
    aStayOnTopExecute();
  });
  guarded([&] { chbxAddToBegin.SetChecked(LowByteSet(number("AddNewIconToBegin", "0"))); });
  guarded([&] { chbxReverIconsMenu.SetChecked(LowByteSet(number("RevertIconsMenu", "0"))); });
  guarded([&] {
    chbxShowNameOfExecutable.SetChecked(LowByteSet(number("ShowNameOfExecutable", "0")));
    chbxShowNameOfExecutableClick();
  });
  guarded([&] {
    chbxHideLongTimeNotUsed.SetChecked(LowByteSet(number("HideLongTimeNotUsed", "0")));
    chbxHideLongTimeNotUsedClick();
  });
  guarded([&] {
    edRecentlyUsedInterval.SetValue(number("RecentlyUsedInterval", "5"));
    edRecentlyUsedIntervalChange();
  });

  // The window's place: one guard, so a bad value skips the ones after it.
  guarded([&] {
    SetBounds(number("Left", "100"), Top(), Width(), Height());
    SetBounds(Left(), number("Top", "75"), Width(), Height());
    SetBounds(Left(), Top(), number("Width", defaultOf(MainFormWidth)), Height());
    SetBounds(Left(), Top(), Width(), number("Height", defaultOf(MainFormHeight)));
  });

  // Not guarded: a bad value here ends the loading, language included.
  if (TrayIconList) {
    TrayIconList->IfNoTitleThenExeName = LowByteSet(number("IfNoTitleThenExeName", "0"));
  }

  guarded([&] {
    const std::string fileName = reader.ReadString(key, "LangFileName", "");
    const TStringList& items = cbbxLanguage.Items();
    for (std::size_t i = 0; i < items.Count(); ++i) {
      const auto* header = dynamic_cast<const THeader*>(items.Objects(i));
      if (header == nullptr || !platform_.system.AnsiSameText(header->FileName, fileName)) continue;
      cbbxLanguage.SetItemIndex(static_cast<int>(i));
      cbbxLanguageChange();
      break;
    }
  });
}

void TfrmMain::SaveSettings() {
  if (!TrayIconList) return;
  TQvRegIniFile writer(platform_.registry, reg::KEY_ALL_ACCESS);
  // The remembered icon parameters may be refused (a key that cannot be
  // made); the settings below are written all the same, and no settings
  // error reaches the user.
  try {
    TrayIconList->SaveAccessTimes();
    TrayIconList->AutoHideList().SaveToRegistry(&writer, AutoHideFilesKey());
  } catch (const std::exception&) {
  }

  try {
    if (!writer.OpenKey(SettingsKey(), true)) return;
    auto write = [&](std::string_view name, std::int64_t value) {
      writer.WriteString(name, std::to_string(value));
    };
    write("ShowHotKey", HotKeyOf(hkMain, MainHotKey::ShowMainWindow).HotKey());
    write("ShowTrayMenuHotKey", HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).HotKey());
    write("MinimizeHotKey", HotKeyOf(hkMain, MainHotKey::MinimizeToTray).HotKey());
    write("HideTrayIcon", chbxHideTrayIcon.Checked());
    write("MainWindowTransparency", trbrMainWnd.Position());
    write("TaskbarTransparency", trbrTaskbar.Position());
    write("NotLoadAtStartup", chbxNotLoadAtStartup.Checked());
    write("InactiveInterval", edInactiveInterval.Value());
    write("StayOnTop", aStayOnTop.Checked());
    write("AddNewIconToBegin", chbxAddToBegin.Checked());
    write("RevertIconsMenu", chbxReverIconsMenu.Checked());
    write("ShowNameOfExecutable", chbxShowNameOfExecutable.Checked());
    write("HideLongTimeNotUsed", chbxHideLongTimeNotUsed.Checked());
    write("RecentlyUsedInterval", edRecentlyUsedInterval.Value());
    write("Left", Left());
    write("Top", Top());
    write("Width", Width());
    write("Height", Height());
    const int selected = cbbxLanguage.ItemIndex();
    if (selected >= 0) {
      const auto* header = dynamic_cast<const THeader*>(cbbxLanguage.Items().Objects(selected));
      if (header != nullptr) writer.WriteString("LangFileName", header->FileName);
    }
  } catch (const std::exception&) {
    // A refused write drops the values after it, silently.
  }
  writer.CloseKey();
}

}  // namespace corvelle
