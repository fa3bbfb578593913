#pragma once
// TfrmMain: the program's one window, the class the framework and the
// language files know. It holds the components, wires their events and
// answers the user: its two pages, its own icon, the hot keys, the
// options, the taskbar's restart, and logoff. Closing or minimising only
// hides it; the program ends by aExit alone.
//
// Its other jobs each have their own file: the layout of the controls
// (main_form_layout.h), the running state it owns and sets up at its
// creation (running_state.h), the stored settings (settings.h), and the
// options page's handlers with the settings' way into the controls and
// back (main_form_options.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/icon_commands.h"
#include "app/main_form_layout.h"
#include "app/running_state.h"
#include "app/settings.h"
#include "framework/action.h"
#include "framework/forms.h"
#include "framework/image_list.h"
#include "framework/menus.h"
#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/timer.h"
#include "framework/value_controls.h"
#include "support/hotkey.h"
#include "support/lang_manager.h"
#include "tray/tray_icon.h"
#include "ui/qv_menus.h"
#include "ui/url_label.h"

namespace corvelle {

// The IconID of the program's own icon in the notification area.
inline constexpr std::uint32_t OwnTrayIconID = 6454667;

// Images of ilCheckIcons for the stay-on-top button.
inline constexpr int StayOnTopOffImage = 3;
inline constexpr int StayOnTopOnImage = 4;
inline constexpr char VersionText[] = "Version: 1.5";
inline constexpr ColorRef LinkLabelColor = 99 | (199 << 8) | (251 << 16);

// Help beside the program: the help engine's file, and the page opened in
// its place where there is no such file.
inline constexpr char HelpFileName[] = "CORVELLE.HLP";
inline constexpr char HelpPageName[] = "corvelle_help.html";
// The shipped file of the language the program's own texts are in.
inline constexpr char BuiltInLanguageFile[] = "english.lng";

class TfrmMain : public TForm {
 public:
  // `menus` is the system's side of the tray menu; the application's popup
  // list is the menu unit's TQvPopupList.
  TfrmMain(Platform& platform, IMenuSystem& menus);
  ~TfrmMain() override;

  // ---- The window's own events ----
  void FormCreate();
  void FormDestroy();
  void FormShow();
  // The window's client area changed its size: the controls follow it.
  void FormResize();
  // The window is now shown at `dpi`: every control is laid out again for
  // it, the window at `suggested` when the system proposes a place.
  void ChangeDpi(int dpi, std::optional<TRect> suggested = std::nullopt);
  void FormKeyDown(std::uint16_t& key, TShiftState shift);
  std::optional<LResult> WndProc(std::uint32_t message, WParam wParam, LParam lParam) override;

  // ---- Settings (main_form_options.cpp) ----
  void LoadSettings();
  void SaveSettings();
  // Puts the values `read` names into the controls, each as its handler
  // would have it from the user.
  void ApplySettings(const MainSettings& settings, const SettingsRead& read);
  // The values as the controls hold them.
  MainSettings CurrentSettings();

  std::string Translate(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;

  // ---- Showing and hiding ----
  void ToggleMainWindow();
  void aShowMainWindowExecute();
  void TrayIconDblClick(TMouseButton button);
  // The icon commands' enabled state, as the list and the grid's row allow.
  void UpdateIconActions();
  // Shows the list page and hides the window: every hide goes through here.
  void HideMainWindow();
  void ShowAndActivate();

  // ---- Windows sent to the tray ----
  void MinimizeWindowToTray(WindowHandle window);
  void RestoreTrayedWindow(TQvtrayIcon& icon);
  // The application's hidden window, which is refused like the main window.
  WindowHandle ApplicationWindow();

  // ---- Handlers (the options page's in main_form_options.cpp) ----
  // hkMain's items, in the order of MainHotKey.
  void hkMainHotKeys0HotKey();
  void hkMainHotKeys1HotKey();
  void hkMainHotKeys2HotKey();
  void hkTrayIconManagerSetHotKey();
  void hkShowTrayMenuSetHotKey();
  void tmrTaskbarRestartedTimer();
  void tmrSetAutoStartTimer();
  void chbxHideTrayIconClick();
  void chbxNotLoadAtStartupClick();
  void edInactiveIntervalChange();
  void chbxAddToBeginClick();
  void chbxShowNameOfExecutableClick();
  void chbxHideLongTimeNotUsedClick();
  void edRecentlyUsedIntervalChange();
  void trbrTaskbarChange();
  void trbrMainWndChange();
  void aStayOnTopExecute();
  void chbxStayOnTopClick();
  void cbbxLanguageChange();
  void aHelpExecute();
  void aExitExecute();
  void pgctrlMainChange();
  void TaskbarCreated();
  // Shows the mark beside each editor whose hot key the system refused.
  void UpdateHotKeyMarks();
  // Puts the combinations in force into the editors: a global hot key
  // pressed while an editor has the focus leaves it with the modifiers alone.
  void ShowHotKeysInForce();

  // ---- The window's part of the running state's set-up ----
  // Titles, the application window's icon and style, what the system
  // allows of the controls, the first page.
  void PrepareWindow();
  void ConnectIconCommands(TIconCommands& commands);
  void ListLanguages(const TQvLangManager& languages);
  // With no language chosen, the language box shows the built-in
  // language's entry; nothing is loaded or stored for it until the user
  // chooses.
  void ShowBuiltInLanguage();
  void OwnedTrayIconAfterDelete(int index);

  RunningState& Running() { return running_; }

  // ---- Components (owned by the form) ----
  TPageControl& pgctrlMain;
  TTabSheet& tsTrayIconManager;
  TTabSheet& tsOptions;
  TButton& btnRestoreIcons;

  TLabel& lblLanguage;
  TComboBox& cbbxLanguage;
  TCheckBox& chbxHideTrayIcon;
  TCheckBox& chbxNotLoadAtStartup;
  TCheckBox& chbxStayOnTop;
  TLabel& lblTrayIconManager;
  THotKeyEx& hkTrayIconManager;
  TLabel& lblShowTrayMenu;
  THotKeyEx& hkShowTrayMenu;
  // Beside each hot-key editor: shown while another program holds its keys.
  TLabel& lblTrayIconManagerInUse;
  TLabel& lblShowTrayMenuInUse;
  TGroupBox& grbxTrayIconList;
  TLabel& lblInactiveInterval;
  TSpinEdit& edInactiveInterval;
  TCheckBox& chbxAddToBegin;
  TCheckBox& chbxReverIconsMenu;
  TCheckBox& chbxShowNameOfExecutable;
  TCheckBox& chbxHideLongTimeNotUsed;
  TLabel& lblRecentlyUsedInterval;
  TSpinEdit& edRecentlyUsedInterval;
  TGroupBox& grbxOther;
  TLabel& lblTaskbar;
  TTrackBar& trbrTaskbar;
  TLabel& lblMainWnd;
  TTrackBar& trbrMainWnd;

  // The information panel.
  TLabel& lblCorvelleShadow;
  TLabel& lblCorvelle;
  TLabel& lblVersionShadow;
  TLabel& lblVersion;
  TLabel& lblHomepageCaption;
  TQvURLLabel& lblHomepage;
  TLabel& lblSupportCaption;
  TQvURLLabel& lblSupport;
  TLabel& lblDesignCaption;
  TQvURLLabel& lblDesign;

  TButton& btnHelp;
  TButton& btnExit;
  TSpeedButton& btnStayOnTop;

  TAction& aExit;
  TAction& aShowMainWindow;
  TAction& aHelp;
  TAction& aStayOnTop;
  TTimer& tmrTaskbarRestarted;
  TTimer& tmrSetAutoStart;
  TQvHotKeys& hkMain;
  TPopupMenu& ppmnTray;
  TMenuItem& itmSeparator;
  TMenuItem& itmShowMainWindow;
  TMenuItem& itmExit;

 private:
  void BuildControls();
  void WireHandlers();
  void SetWindowTransparency(WindowHandle window, int alpha);
  // The grid's column as wide as its client area beside the scroll bar.
  void FitGridColumn();
  void TakeEditedHotKey(THotKeyEx& editor, TQvHotKey& item);

  Platform& platform_;
  // A language was loaded from the settings or the box; only then is it
  // stored.
  bool languageChosen_ = false;
  RunningState running_;

 public:
  // After the own icon went into the notification area, for those who watch.
  std::function<void()> OnOwnIconShown;
};

}  // namespace corvelle
