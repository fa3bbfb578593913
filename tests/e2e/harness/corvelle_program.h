#pragma once
// For suites that run the real corvelle.exe: its settings in the registry,
// its main window and the hook's switch, windows found by their text, and a
// window of the test's own to put in front.

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "platform/win32/window_base.h"

namespace corvelle::e2e {

// Corvelle's settings, below HKEY_CURRENT_USER.
inline constexpr char kSettingsKey[] = "Software\\Wystan\\Corvelle\\TrayIconManager";

// Removes every setting of Corvelle, the remembered icons included.
void DeleteSettings();
// Writes the string value `name` of HKEY_CURRENT_USER\`key`, making the key;
// false when it could not.
bool SetUserValue(const std::string& key, const char* name, const std::string& value);
// The string value `name` of the settings key; "<none>" when there is none.
std::string SettingValue(const char* name);
// Makes `exeName` (upper case, no folder) the first remembered executable,
// its icons hidden.
bool RememberHidden(const char* exeName);

// Corvelle's main window, while it exists.
HWND CorvelleMainWindow();
// Whether the hook library reports calls: the running Corvelle switched it on.
bool CorvelleReporting();

// The window the hook reports to, as the shared block names it; null when
// there is none.
HWND ReportWindow();
// Whether the running Corvelle's list holds `owner`'s icon `id`: an add the
// hook would report for it is answered 1 (a repeated add, which changes
// nothing) exactly then.
bool ListHoldsIcon(WindowHandle owner, std::int32_t id);

// The first child window of `parent`, at any depth, whose text is `text`.
HWND FindChild(HWND parent, const std::string& text);

// Presses the Exit button of the main window `main` and answers its
// question Yes or No; false when there was no button or no question. After
// No, waits until the question has gone.
bool AnswerExit(HWND main, bool yes);

// A visible window of the test's own, in front; the X focus goes to the Wine
// window that holds it, so that typed global hot keys arrive.
class TestWindow final : public win32::WindowBase {
 public:
  explicit TestWindow(std::string title);
  ~TestWindow() override;

  const std::string& Title() const { return title_; }
  // Types `keys` (xdotool's names) with this window in front.
  bool Type(const std::string& keys);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::string title_;
};

}  // namespace corvelle::e2e
