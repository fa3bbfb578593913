// The main window's options page: its settings, taken from the registry
// into the controls and back, and the handlers of its controls, which pass
// each option on to the part of the running program it concerns.

#include <exception>
#include <string>
#include <utility>

#include "app/main_form.h"
#include "app/main_hot_keys.h"
#include "app/settings.h"
#include "framework/monitor_areas.h"
#include "support/wnd_utils.h"

namespace corvelle {
namespace {

// Runs `apply`; a value that its control or its handler refuses keeps the
// control as it was.
template <typename Apply>
void Guard(Apply&& apply) {
  try {
    apply();
  } catch (const std::exception&) {
  }
}

// The editor's combination for `item`. One that another program held is
// tried again under the new combination, which may be free.
void TakeHotKey(TQvHotKey& item, TShortCut hotKey) {
  const bool refused = item.Refused() && hotKey != item.HotKey();
  item.SetHotKey(hotKey);
  if (refused) item.SetEnabled(true);
}

// A window whose place is on a monitor that has been unplugged since comes
// up on the nearest one, rather than out of reach.
void KeepFormOnAMonitor(TForm& form, IWindows& windows) {
  const TRect bounds{form.Left(), form.Top(), form.Left() + form.Width(),
                     form.Top() + form.Height()};
  const TRect kept = KeepOnAMonitor(windows.Monitors(), bounds);
  if (kept != bounds) form.SetBounds(kept.left, kept.top, kept.Width(), kept.Height());
}

}  // namespace

// ---- Settings ----

void TfrmMain::LoadSettings() {
  TRegIniFile reader(platform_.registry, reg::KEY_READ);
  if (running_.TrayIconList) {
    running_.TrayIconList->AutoHideList().LoadFromRegistry(&reader, AutoHideFilesKey());
  }
  MainSettings settings;
  ApplySettings(settings, LoadMainSettings(reader, settings));
}

void TfrmMain::ApplySettings(const MainSettings& s, const SettingsRead& read) {
  // Each value alone, in the order they are stored: a handler may look at
  // what came before it.
  auto apply = [&](Setting setting, auto&& work) {
    if (read.Has(setting)) Guard(work);
  };
  apply(Setting::ShowHotKey, [&] {
    hkTrayIconManager.SetHotKey(s.showHotKey);
    HotKeyOf(hkMain, MainHotKey::ShowMainWindow).SetHotKey(hkTrayIconManager.HotKey());
  });
  apply(Setting::ShowTrayMenuHotKey, [&] {
    hkShowTrayMenu.SetHotKey(s.showTrayMenuHotKey);
    HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).SetHotKey(hkShowTrayMenu.HotKey());
  });
  apply(Setting::MinimizeHotKey,
        [&] { HotKeyOf(hkMain, MainHotKey::MinimizeToTray).SetHotKey(s.minimizeHotKey); });
  apply(Setting::HideTrayIcon, [&] { chbxHideTrayIcon.SetChecked(s.hideTrayIcon); });
  apply(Setting::MainWindowTransparency,
        [&] { trbrMainWnd.SetPosition(s.mainWindowTransparency); });
  apply(Setting::TaskbarTransparency, [&] { trbrTaskbar.SetPosition(s.taskbarTransparency); });
  apply(Setting::NotLoadAtStartup, [&] { chbxNotLoadAtStartup.SetChecked(s.notLoadAtStartup); });
  apply(Setting::InactiveInterval, [&] {
    edInactiveInterval.SetValue(s.inactiveInterval);
    // The list follows the edit even when the edit kept its value.
    edInactiveIntervalChange();
  });
  apply(Setting::StayOnTop, [&] {
    btnStayOnTop.SetDown(s.stayOnTop);
    aStayOnTopExecute();
  });
  apply(Setting::AddNewIconToBegin, [&] { chbxAddToBegin.SetChecked(s.addNewIconToBegin); });
  apply(Setting::RevertIconsMenu, [&] { chbxReverIconsMenu.SetChecked(s.revertIconsMenu); });
  apply(Setting::ShowNameOfExecutable, [&] {
    chbxShowNameOfExecutable.SetChecked(s.showNameOfExecutable);
    chbxShowNameOfExecutableClick();
  });
  apply(Setting::HideLongTimeNotUsed, [&] {
    chbxHideLongTimeNotUsed.SetChecked(s.hideLongTimeNotUsed);
    chbxHideLongTimeNotUsedClick();
  });
  apply(Setting::RecentlyUsedInterval, [&] {
    edRecentlyUsedInterval.SetValue(s.recentlyUsedInterval);
    edRecentlyUsedIntervalChange();
  });

  // The place as far as it was read.
  Guard([&] {
    const int left = read.Has(Setting::Left) ? s.left : Left();
    const int top = read.Has(Setting::Top) ? s.top : Top();
    const int width = read.Has(Setting::Width) ? s.width : Width();
    const int height = read.Has(Setting::Height) ? s.height : Height();
    // The window keeps its width and least height at its DPI whatever was
    // stored.
    const TRect place = MainFormPlace({left, top, left + width, top + height}, Dpi());
    SetBounds(place.left, place.top, place.Width(), place.Height());
  });
  Guard([&] { KeepFormOnAMonitor(*this, platform_.windows); });

  if (running_.TrayIconList && read.Has(Setting::IfNoTitleThenExeName)) {
    running_.TrayIconList->IfNoTitleThenExeName = s.ifNoTitleThenExeName;
  }

  apply(Setting::LangFileName, [&] {
    const TStringList& items = cbbxLanguage.Items();
    for (std::size_t i = 0; i < items.Count(); ++i) {
      const auto* header = dynamic_cast<const THeader*>(items.Objects(i));
      if (header == nullptr || !platform_.system.AnsiSameText(header->FileName, s.langFileName)) {
        continue;
      }
      cbbxLanguage.SetItemIndex(static_cast<int>(i));
      cbbxLanguageChange();
      break;
    }
  });
}

MainSettings TfrmMain::CurrentSettings() {
  MainSettings s;
  s.showHotKey = HotKeyOf(hkMain, MainHotKey::ShowMainWindow).HotKey();
  s.showTrayMenuHotKey = HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).HotKey();
  s.minimizeHotKey = HotKeyOf(hkMain, MainHotKey::MinimizeToTray).HotKey();
  s.hideTrayIcon = chbxHideTrayIcon.Checked();
  s.mainWindowTransparency = trbrMainWnd.Position();
  s.taskbarTransparency = trbrTaskbar.Position();
  s.notLoadAtStartup = chbxNotLoadAtStartup.Checked();
  s.inactiveInterval = edInactiveInterval.Value();
  s.stayOnTop = aStayOnTop.Checked();
  s.addNewIconToBegin = chbxAddToBegin.Checked();
  s.revertIconsMenu = chbxReverIconsMenu.Checked();
  s.showNameOfExecutable = chbxShowNameOfExecutable.Checked();
  s.hideLongTimeNotUsed = chbxHideLongTimeNotUsed.Checked();
  s.recentlyUsedInterval = edRecentlyUsedInterval.Value();
  s.left = Left();
  s.top = Top();
  s.width = Width();
  s.height = Height();
  if (running_.TrayIconList) s.ifNoTitleThenExeName = running_.TrayIconList->IfNoTitleThenExeName;
  if (const int selected = cbbxLanguage.ItemIndex(); languageChosen_ && selected >= 0) {
    const auto* header = dynamic_cast<const THeader*>(cbbxLanguage.Items().Objects(selected));
    if (header != nullptr) s.langFileName = header->FileName;
  }
  return s;
}

void TfrmMain::SaveSettings() {
  if (!running_.TrayIconList) return;
  TQvRegIniFile writer(platform_.registry, reg::KEY_ALL_ACCESS);
  // The remembered icon parameters may be refused (a key that cannot be
  // made); the settings below are written all the same, and no settings
  // error reaches the user.
  try {
    running_.TrayIconList->SaveAccessTimes();
    running_.TrayIconList->AutoHideList().SaveToRegistry(&writer, AutoHideFilesKey());
  } catch (const std::exception&) {
  }
  try {
    SaveMainSettings(writer, CurrentSettings());
  } catch (const std::exception&) {
    // A refused write drops the values after it, silently.
  }
  writer.CloseKey();
}

// ---- Hot-key editors ----

void TfrmMain::hkTrayIconManagerSetHotKey() {
  TakeEditedHotKey(hkTrayIconManager, HotKeyOf(hkMain, MainHotKey::ShowMainWindow));
}

void TfrmMain::hkShowTrayMenuSetHotKey() {
  TakeEditedHotKey(hkShowTrayMenu, HotKeyOf(hkMain, MainHotKey::ShowTrayMenu));
}

void TfrmMain::TakeEditedHotKey(THotKeyEx& editor, TQvHotKey& item) {
  // Modifiers without a key are a combination still being typed (or one
  // whose key a global hot key took): the key in force stays, and so does
  // what the editor shows.
  if ((editor.HotKey() & scut::kKeyMask) == 0) {
    editor.SetHotKey(item.HotKey());
    return;
  }
  TakeHotKey(item, editor.HotKey());
  UpdateHotKeyMarks();
}

void TfrmMain::ShowHotKeysInForce() {
  hkTrayIconManager.SetHotKey(HotKeyOf(hkMain, MainHotKey::ShowMainWindow).HotKey());
  hkShowTrayMenu.SetHotKey(HotKeyOf(hkMain, MainHotKey::ShowTrayMenu).HotKey());
}

void TfrmMain::UpdateHotKeyMarks() {
  const std::string text = Translate("Other", "HotKeyInUse", "in use by another program");
  for (const auto& [mark, hotKey] :
       {std::pair{&lblTrayIconManagerInUse, MainHotKey::ShowMainWindow},
        std::pair{&lblShowTrayMenuInUse, MainHotKey::ShowTrayMenu}}) {
    mark->SetCaption(text);
    mark->SetVisible(HotKeyOf(hkMain, hotKey).Refused());
  }
}

void TfrmMain::chbxHideTrayIconClick() {
  if (running_.OwnTrayIcon) running_.OwnTrayIcon->SetVisible(!chbxHideTrayIcon.Checked());
}

void TfrmMain::chbxNotLoadAtStartupClick() {
  if (running_.Autostart) running_.Autostart->SetAutoStart(!chbxNotLoadAtStartup.Checked());
}

void TfrmMain::edInactiveIntervalChange() {
  if (running_.TrayIconList) running_.TrayIconList->SetInactiveInterval(edInactiveInterval.Value());
}

void TfrmMain::chbxAddToBeginClick() {
  if (running_.TrayIconList) running_.TrayIconList->AddNewIconToBegin = chbxAddToBegin.Checked();
}

void TfrmMain::chbxShowNameOfExecutableClick() {
  if (running_.TrayIconList) {
    running_.TrayIconList->ShowExeName = chbxShowNameOfExecutable.Checked();
  }
}

void TfrmMain::chbxHideLongTimeNotUsedClick() {
  if (running_.TrayIconList) {
    running_.TrayIconList->HideLongTimeNotUsed = chbxHideLongTimeNotUsed.Checked();
  }
}

void TfrmMain::edRecentlyUsedIntervalChange() {
  if (running_.TrayIconList) {
    running_.TrayIconList->RecentlyUsedInterval = edRecentlyUsedInterval.Value();
  }
}

void TfrmMain::SetWindowTransparency(WindowHandle window, int alpha) {
  if (window == 0) return;
  if (alpha < TransparencyMax) {
    SetWindowAlpha(platform_, window, true, static_cast<std::uint8_t>(alpha), false, 0);
    return;
  }
  // Fully opaque is a window without the layered style, which costs the
  // system nothing to draw: the style comes off, or is never put on.
  const auto exStyle =
      static_cast<std::uint32_t>(platform_.windows.GetWindowLong(window, wnd::GWL_EXSTYLE));
  if ((exStyle & wnd::WS_EX_LAYERED) != 0) SetWindowAlpha(platform_, window, false, 0, false, 0);
}

void TfrmMain::trbrTaskbarChange() {
  SetWindowTransparency(platform_.windows.FindWindow("Shell_TrayWnd", {}), trbrTaskbar.Position());
}

void TfrmMain::trbrMainWndChange() { SetWindowTransparency(Handle(), trbrMainWnd.Position()); }

void TfrmMain::aStayOnTopExecute() {
  const bool onTop = btnStayOnTop.Down();
  aStayOnTop.SetChecked(onTop);
  if (running_.IconCommands) {
    btnStayOnTop.SetGlyph(&running_.IconCommands->ilCheckIcons,
                          onTop ? StayOnTopOnImage : StayOnTopOffImage);
  }
  SetStayOnTop(onTop);
  trbrMainWndChange();
}

void TfrmMain::chbxStayOnTopClick() {
  SetStayOnTop(chbxStayOnTop.Checked());
  trbrMainWndChange();
}

void TfrmMain::cbbxLanguageChange() {
  languageChosen_ = true;
  if (running_.LangManager) running_.LangManager->LoadLanguageByIndex(cbbxLanguage.ItemIndex());
  if (running_.TrayIconList) {
    running_.TrayIconList->NoTitleStr = Translate("Other", "NoTitle", "<no title>");
  }
  UpdateHotKeyMarks();
}

}  // namespace corvelle
