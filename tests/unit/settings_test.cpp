#include "app/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_hot_keys.h"
#include "support/registry.h"
#include "tests/unit/fakes/fake_registry.h"
#include "tests/unit/main_form_fixture.h"

namespace corvelle {
namespace {

using testing::MainFormHarness;

class SettingsTest : public ::testing::Test, public MainFormHarness {};

TEST_F(SettingsTest, FirstRunTakesTheDefaults) {
  TfrmMain& form = Start();
  EXPECT_EQ(HotKeyOf(form.hkMain, MainHotKey::ShowMainWindow).HotKey(), 49224);
  EXPECT_EQ(HotKeyOf(form.hkMain, MainHotKey::ShowTrayMenu).HotKey(), 49225);
  EXPECT_EQ(HotKeyOf(form.hkMain, MainHotKey::MinimizeToTray).HotKey(), 49229);
  EXPECT_EQ(form.hkShowTrayMenu.HotKey(), 49225);
  EXPECT_EQ(form.Running().TrayIconList->InactiveInterval(), 3000);
  EXPECT_EQ(form.edInactiveInterval.Value(), 3000);
  EXPECT_EQ(form.Running().TrayIconList->RecentlyUsedInterval, 5.0);
  EXPECT_EQ((std::vector<int>{form.Left(), form.Top(), form.Width(), form.Height()}),
            (std::vector<int>{100, 75, 330, 470}));
  EXPECT_EQ(form.trbrMainWnd.Position(), 255);
  EXPECT_EQ(form.trbrTaskbar.Position(), 255);
  EXPECT_TRUE(fake.windows.layeredCalls.empty());
  EXPECT_EQ(form.cbbxLanguage.ItemIndex(), -1);
  EXPECT_TRUE(errors.empty());
}

struct ValueCase {
  const char* name;
  const char* value;
  std::function<void(MainFormHarness&, TfrmMain&)> check;
};

TEST_F(SettingsTest, ValuesAreClampedAndAppliedByTheirRules) {
  const std::vector<ValueCase> cases = {
      {"InactiveInterval", "100",
       [](MainFormHarness&, TfrmMain& form) {
         EXPECT_EQ(form.edInactiveInterval.Value(), 500);
         EXPECT_EQ(form.Running().TrayIconList->InactiveInterval(), 500);
       }},
      {"MainWindowTransparency", "10",
       [](MainFormHarness& h, TfrmMain& form) {
         EXPECT_EQ(form.trbrMainWnd.Position(), 30);
         ASSERT_FALSE(h.fake.windows.layeredCalls.empty());
         EXPECT_EQ(h.fake.windows.layeredCalls.back(),
                   (fake::LayeredCall{form.Handle(), 0, 30, wnd::LWA_ALPHA}));
       }},
      {"HideTrayIcon", "2",
       [](MainFormHarness&, TfrmMain& form) { EXPECT_TRUE(form.chbxHideTrayIcon.Checked()); }},
      {"NotLoadAtStartup", "256",
       [](MainFormHarness&, TfrmMain& form) { EXPECT_FALSE(form.chbxNotLoadAtStartup.Checked()); }},
      {"RecentlyUsedInterval", "0",
       [](MainFormHarness&, TfrmMain& form) {
         EXPECT_EQ(form.Running().TrayIconList->RecentlyUsedInterval, 1.0);
       }},
      {"ShowHotKey", "garbage",
       [](MainFormHarness&, TfrmMain& form) {
         EXPECT_EQ(HotKeyOf(form.hkMain, MainHotKey::ShowMainWindow).HotKey(), 49224);
       }},
      {"MinimizeHotKey", "16461",  // Ctrl+M
       [](MainFormHarness&, TfrmMain& form) {
         EXPECT_EQ(HotKeyOf(form.hkMain, MainHotKey::MinimizeToTray).HotKey(), 16461);
       }},
      {"StayOnTop", "1",
       [](MainFormHarness&, TfrmMain& form) {
         EXPECT_TRUE(form.StayOnTop());
         EXPECT_TRUE(form.aStayOnTop.Checked());
         EXPECT_EQ(form.btnStayOnTop.GlyphIndex(), 4);
       }},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    NewApplication();
    fake.windows.layeredCalls.clear();
    fake.registry.DeleteKey(reg::HKEY_CURRENT_USER, testing::kSettingsKey);
    SetSetting(c.name, c.value);
    c.check(*this, Start());
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(SettingsTest, ABadPlaceValueSkipsTheRestOfThePlace) {
  SetSetting("Left", "200");
  SetSetting("Top", "150");
  SetSetting("Width", "abc");
  SetSetting("Height", "900");
  TfrmMain& form = Start();
  EXPECT_EQ(form.Left(), 200);
  EXPECT_EQ(form.Top(), 150);
  EXPECT_EQ(form.Width(), 330);
  EXPECT_EQ(form.Height(), 470);
}

// A second monitor left of the primary one: a place there is kept; once it
// is unplugged, the window comes up at the nearest edge of the primary.
TEST_F(SettingsTest, APlaceOnAMonitorThatIsGoneMovesToTheNearestOne) {
  const MonitorArea primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
  fake.windows.monitors = {primary, {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}};
  SetSetting("Left", "-900");
  SetSetting("Top", "100");
  EXPECT_EQ((std::vector<int>{Start().Left(), form->Top()}), (std::vector<int>{-900, 100}));
  Stop();

  NewApplication();
  fake.windows.monitors = {primary};
  TfrmMain& form = Start();
  EXPECT_EQ((std::vector<int>{form.Left(), form.Top(), form.Width(), form.Height()}),
            (std::vector<int>{0, 100, 330, 470}));
}

TEST_F(SettingsTest, LanguageIsChosenByFileNameUnlessAnEarlierValueIsBroken) {
  AddLanguage("deutsch.lng", "Deutsch", "Symbol verstecken");
  SetSetting("LangFileName", "DEUTSCH.LNG");
  EXPECT_EQ(Start().chbxHideTrayIcon.Caption(), "Symbol verstecken");
  EXPECT_EQ(form->cbbxLanguage.ItemIndex(), 0);
  EXPECT_EQ(form->Running().TrayIconList->NoTitleStr, "(Deutsch)");

  // A bad value just before it ends the loading for this run.
  NewApplication();
  SetSetting("IfNoTitleThenExeName", "x");
  EXPECT_EQ(Start().chbxHideTrayIcon.Caption(), "Hide Tray Icon");
  EXPECT_EQ(form->cbbxLanguage.ItemIndex(), -1);

  // A file deleted meanwhile selects nothing, without an error.
  NewApplication();
  SetSetting("IfNoTitleThenExeName", "0");
  fake.files.RemoveFile(std::string(testing::kProgramFolder) + "deutsch.lng");
  EXPECT_EQ(Start().cbbxLanguage.ItemIndex(), -1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsTest, SaveWritesEveryValueButTheReadOnlyOneAndLoadsBack) {
  TfrmMain& form = Start();
  form.chbxAddToBegin.SetChecked(true);
  form.edRecentlyUsedInterval.SetValue(12);
  form.hkTrayIconManager.SetHotKey(16456);  // Ctrl+H
  form.hkTrayIconManagerSetHotKey();
  Stop();

  const std::vector<std::string> names =
      fake.registry.ValueNames(reg::HKEY_CURRENT_USER, testing::kSettingsKey);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ShowHotKey", "ShowTrayMenuHotKey", "MinimizeHotKey", "HideTrayIcon",
                       "MainWindowTransparency", "TaskbarTransparency", "NotLoadAtStartup",
                       "InactiveInterval", "StayOnTop", "AddNewIconToBegin", "RevertIconsMenu",
                       "ShowNameOfExecutable", "HideLongTimeNotUsed", "RecentlyUsedInterval",
                       "Left", "Top", "Width", "Height"}));
  EXPECT_EQ(Setting("ShowHotKey"), "16456");
  EXPECT_EQ(Setting("AddNewIconToBegin"), "1");

  NewApplication();
  TfrmMain& again = Start();
  EXPECT_EQ(HotKeyOf(again.hkMain, MainHotKey::ShowMainWindow).HotKey(), 16456);
  EXPECT_TRUE(again.Running().TrayIconList->AddNewIconToBegin);
  EXPECT_EQ(again.Running().TrayIconList->RecentlyUsedInterval, 12.0);
}

TEST_F(SettingsTest, ARefusedIconParameterSaveKeepsTheSettingsAndShowsNothing) {
  Start().Running().TrayIconList->AutoHideList().FindOrAdd("NOTEPAD.EXE", "Notepad", false);
  // The remembered parameters' writes are refused: their save raises.
  fake.registry.RefuseWrites(reg::HKEY_CURRENT_USER, testing::kAutoHideKey + std::string("\\0"));
  fake.registry.RefuseWrites(reg::HKEY_CURRENT_USER, testing::kAutoHideKey);
  form->chbxHideLongTimeNotUsed.SetChecked(true);
  Stop();
  EXPECT_EQ(Setting("HideLongTimeNotUsed"), "1");
  EXPECT_EQ(Setting("Height"), "470");
  EXPECT_TRUE(errors.empty());
}

// The value and its codec on their own, against the in-memory registry.
class SettingsCodecTest : public ::testing::Test {
 protected:
  void Store(std::string_view name, std::string_view value) {
    registry.SetString(reg::HKEY_CURRENT_USER, testing::kSettingsKey, name, value);
  }
  SettingsRead Load(MainSettings& settings) {
    TRegIniFile reader(registry, reg::KEY_READ);
    return LoadMainSettings(reader, settings);
  }

  fake::FakeRegistry registry;
};

TEST_F(SettingsCodecTest, AnEmptyStoreReadsEveryValueAsItsDefault) {
  MainSettings settings;
  settings.inactiveInterval = 1234;
  settings.langFileName = "old.lng";
  const SettingsRead read = Load(settings);
  for (int i = 0; i <= static_cast<int>(Setting::LangFileName); ++i) {
    EXPECT_TRUE(read.Has(static_cast<Setting>(i))) << i;
  }
  EXPECT_EQ(settings.inactiveInterval, 3000);
  EXPECT_EQ(settings.langFileName, "");
  const MainSettings defaults;
  EXPECT_EQ(
      (std::vector<int>{defaults.showHotKey, defaults.showTrayMenuHotKey, defaults.minimizeHotKey,
                        defaults.mainWindowTransparency, defaults.recentlyUsedInterval,
                        defaults.left, defaults.top, defaults.width, defaults.height}),
      (std::vector<int>{49224, 49225, 49229, 255, 5, 100, 75, 330, 470}));
}

TEST_F(SettingsCodecTest, WhatIsSavedLoadsBackAndTheReadOnlyValueIsNotWritten) {
  MainSettings saved;
  saved.showHotKey = 16456;
  saved.hideTrayIcon = true;
  saved.taskbarTransparency = 120;
  saved.notLoadAtStartup = true;
  saved.inactiveInterval = 700;
  saved.stayOnTop = true;
  saved.revertIconsMenu = true;
  saved.recentlyUsedInterval = 9;
  saved.left = -20;
  saved.height = 900;
  saved.ifNoTitleThenExeName = true;
  saved.langFileName = "deutsch.lng";
  TRegIniFile writer(registry, reg::KEY_ALL_ACCESS);
  ASSERT_TRUE(SaveMainSettings(writer, saved));
  EXPECT_FALSE(
      registry.GetString(reg::HKEY_CURRENT_USER, testing::kSettingsKey, "IfNoTitleThenExeName"));
  EXPECT_EQ(registry.GetString(reg::HKEY_CURRENT_USER, testing::kSettingsKey, "StayOnTop"), "1");

  MainSettings loaded;
  Load(loaded);
  EXPECT_EQ(loaded.showHotKey, 16456);
  EXPECT_TRUE(loaded.hideTrayIcon);
  EXPECT_EQ(loaded.taskbarTransparency, 120);
  EXPECT_TRUE(loaded.notLoadAtStartup);
  EXPECT_EQ(loaded.inactiveInterval, 700);
  EXPECT_TRUE(loaded.stayOnTop);
  EXPECT_TRUE(loaded.revertIconsMenu);
  EXPECT_FALSE(loaded.addNewIconToBegin);
  EXPECT_EQ(loaded.recentlyUsedInterval, 9);
  EXPECT_EQ(loaded.left, -20);
  EXPECT_EQ(loaded.height, 900);
  EXPECT_FALSE(loaded.ifNoTitleThenExeName);
  EXPECT_EQ(loaded.langFileName, "deutsch.lng");

  // Without a chosen language the stored one stays as it was.
  saved.langFileName.clear();
  ASSERT_TRUE(SaveMainSettings(writer, saved));
  EXPECT_EQ(registry.GetString(reg::HKEY_CURRENT_USER, testing::kSettingsKey, "LangFileName"),
            "deutsch.lng");
}

TEST_F(SettingsCodecTest, SwitchesTakeTheLowestByteButHideTrayIconTheWholeNumber) {
  for (const auto& [value, expected] : {std::pair{"1", true}, std::pair{"256", false},
                                        std::pair{"257", true}, std::pair{"-1", true}}) {
    SCOPED_TRACE(value);
    Store("AddNewIconToBegin", value);
    Store("HideTrayIcon", value);
    MainSettings settings;
    Load(settings);
    EXPECT_EQ(settings.addNewIconToBegin, expected);
    EXPECT_TRUE(settings.hideTrayIcon);
  }
}

// A value that cannot be read keeps its default and is left out; the others
// are read. The place stops at its first bad value, and a bad
// "IfNoTitleThenExeName" ends the reading before the language.
TEST_F(SettingsCodecTest, AnUnreadableValueKeepsItsDefaultAndIsLeftOut) {
  Store("ShowHotKey", "garbage");
  registry.SetValue(reg::HKEY_CURRENT_USER, testing::kSettingsKey, "InactiveInterval",
                    reg::REG_DWORD, std::string("\x10\x27\0\0", 4));
  Store("StayOnTop", "1");
  Store("Left", "5");
  Store("Top", "x");
  Store("Width", "500");
  Store("IfNoTitleThenExeName", "yes");
  Store("LangFileName", "deutsch.lng");

  MainSettings settings;
  const SettingsRead read = Load(settings);
  const MainSettings defaults;
  EXPECT_FALSE(read.Has(Setting::ShowHotKey));
  EXPECT_EQ(settings.showHotKey, defaults.showHotKey);
  EXPECT_FALSE(read.Has(Setting::InactiveInterval)) << "not a string value";
  EXPECT_EQ(settings.inactiveInterval, defaults.inactiveInterval);
  EXPECT_TRUE(read.Has(Setting::ShowTrayMenuHotKey));
  EXPECT_TRUE(read.Has(Setting::StayOnTop));
  EXPECT_TRUE(settings.stayOnTop);

  EXPECT_TRUE(read.Has(Setting::Left));
  EXPECT_EQ(settings.left, 5);
  for (Setting skipped : {Setting::Top, Setting::Width, Setting::Height}) {
    EXPECT_FALSE(read.Has(skipped)) << static_cast<int>(skipped);
  }
  EXPECT_EQ(settings.width, defaults.width) << "after the bad one, not read";

  EXPECT_FALSE(read.Has(Setting::IfNoTitleThenExeName));
  EXPECT_FALSE(read.Has(Setting::LangFileName));
  EXPECT_EQ(settings.langFileName, "");
}

TEST_F(SettingsCodecTest, ASaveStopsAtARefusedWriteAndAKeyThatCannotBeMade) {
  registry.CreatePath(reg::HKEY_CURRENT_USER, testing::kSettingsKey);
  registry.RefuseWrites(reg::HKEY_CURRENT_USER, testing::kSettingsKey);
  TRegIniFile writer(registry, reg::KEY_ALL_ACCESS);
  EXPECT_THROW(SaveMainSettings(writer, MainSettings{}), ERegistryException);

  fake::FakeRegistry locked;
  locked.CreatePath(reg::HKEY_CURRENT_USER, "Software\\Wystan");
  locked.RestrictAccess(reg::HKEY_CURRENT_USER, "Software\\Wystan", reg::KEY_READ);
  TRegIniFile lockedWriter(locked, reg::KEY_ALL_ACCESS);
  EXPECT_FALSE(SaveMainSettings(lockedWriter, MainSettings{}));
  EXPECT_TRUE(locked.writes.empty());
}

TEST(SettingNumberTest, AcceptsDecimalIntegersOnly) {
  EXPECT_EQ(ParseSettingNumber("49224"), 49224);
  EXPECT_EQ(ParseSettingNumber(" -5"), -5);
  EXPECT_EQ(ParseSettingNumber("+7"), 7);
  for (const char* bad : {"", "abc", "12x", "99999999999", "1 "}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseSettingNumber(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace corvelle
