/*
 * Helpers for tests that run the real program. They write and read its settings under
 * HKEY_CURRENT_USER, find its windows by class, title or child text, and drive its Exit question
 * through posted commands. ListHoldsIcon asks the running program's list whether it holds an icon
 * by delivering a notify record the way the hook does. TestWindow is a visible window of the
 * test's own that types keys while it is in front.
 */
#include "tests/e2e/harness/corvelle_program.h"

#include <utility>

#include "app/hook_link.h"
#include "platform/notify_records.h"
#include "platform/process_contracts.h"
#include "platform/registry.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/hook_block.h"
#include "tests/e2e/harness/switch_watch.h"
#include "tests/e2e/harness/host_program.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xdotool.h"

namespace corvelle::e2e {
namespace {

HKEY CurrentUser() {
  // Casting through LONG sign-extends the 32-bit key value, so on a 64-bit build the handle equals
  // the one Windows predefines for HKEY_CURRENT_USER.
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(reg::HKEY_CURRENT_USER)));
}

// Passed to MatchChild through the LPARAM. It holds a reference, so it must not outlive the text
// being searched for.
struct ChildSearch {
  const std::string& text;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  char buffer[256] = {};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  // A text of 256 characters or more is cut by the buffer and never matches. Returning TRUE goes
  // on to the next child.
  if (search->text != buffer) return TRUE;
  search->found = window;
  // Returning FALSE stops the enumeration, so the first match wins.
  return FALSE;
}

}  // namespace

// Removes the whole tree that contains kSettingsKey. Its result is ignored, so a key that is
// already missing is not an error.
void DeleteSettings() { ::RegDeleteTreeA(CurrentUser(), "Software\\Wystan"); }

bool SetUserValue(const std::string& key, const char* name, const std::string& value) {
  HKEY opened = nullptr;
  if (::RegCreateKeyExA(CurrentUser(), key.c_str(), 0, nullptr, 0, reg::KEY_ALL_ACCESS, nullptr,
                        &opened, nullptr) != reg::ERROR_SUCCESS) {
    return false;
  }
  // Owns the opened key, so the key is closed when the function returns.
  const win32::UniqueKey owner(opened);
  // The size counts the terminating null, which REG_SZ data includes.
  return ::RegSetValueExA(opened, name, 0, reg::REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == reg::ERROR_SUCCESS;
}

std::string SettingValue(const char* name) {
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  if (::RegGetValueA(CurrentUser(), kSettingsKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      reg::ERROR_SUCCESS) {
    return "<none>";
  }
  return buffer;
}

bool RememberHidden(const char* exeName) {
  // Entry 0 under AutoHideFiles is the first remembered executable. The && chain stops at the
  // first write that fails, which can leave the entry partly written.
  const std::string entry = std::string(kSettingsKey) + "\\AutoHideFiles\\0";
  return SetUserValue(entry, "ExeName", exeName) && SetUserValue(entry, "IconState", "0") &&
         SetUserValue(entry, "Order", "0");
}

HWND CorvelleMainWindow() { return ::FindWindowA("CorvelleForm", "Corvelle"); }

bool CorvelleReporting() { return ReportingSwitchOn(); }

HWND FindChild(HWND parent, const std::string& text) {
  ChildSearch search{text};
  ::EnumChildWindows(parent, &MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool AnswerExit(HWND main, bool yes) {
  // The button is pressed by posting the WM_COMMAND its click would send, not by real input, so no
  // focus is needed.
  const HWND button = FindChild(main, "E&xit");
  if (button == nullptr) return false;
  ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  HWND box = nullptr;
  // The box is found while it is still being made: its text comes last.
  if (!WaitUntil([&] {
        // #32770 is the dialog class. Matching the question's text as well keeps any other box
        // with this title from being taken.
        box = ::FindWindowA("#32770", "Corvelle");
        return box != nullptr && FindChild(box, "Do you want exit?") != nullptr;
      })) {
    return false;
  }
  ::PostMessageA(box, WM_COMMAND, yes ? IDYES : IDNO, 0);
  // After Yes it returns at once. After No it waits until the box is gone, so that a later search
  // does not find the old box.
  return yes || WaitUntil([] { return ::FindWindowA("#32770", "Corvelle") == nullptr; });
}

TestWindow::TestWindow(std::string title) : title_(std::move(title)) {
  // The title pointer comes from title_, which is set before the body runs and lives as long as
  // the window.
  Create({.className = "CorvelleE2ETestWindow",
          .title = title_.c_str(),
          .style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
          .x = 200,
          .y = 200,
          .width = 300,
          .height = 200});
}

TestWindow::~TestWindow() { Destroy(); }

bool TestWindow::Type(const std::string& keys) { return TypeKeys(hwnd(), title_, keys); }

LRESULT TestWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // No message is handled here; every one goes to default processing.
  return Default(message, wParam, lParam);
}

HWND ReportWindow() { return win32::HookReportWindow(); }

bool ListHoldsIcon(WindowHandle owner, std::int32_t id) {
  const HWND list = ReportWindow();
  // With no report window there is no list to ask, and that counts as not holding the icon.
  if (list == nullptr) return false;
  TrayNotifyRecord record;
  record.NotifyMessage = nim::NIM_ADD;
  record.cbSize = 88;
  record.hWnd = owner;
  record.uID = id;
  record.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON;
  record.uCallbackMessage = 0x8001;
  // The standard application icon gives the record a valid icon handle.
  record.hIcon = win32::FromHicon(::LoadIconA(nullptr, IDI_APPLICATION));
  // When the list does not answer within its bound, Deliver gives nothing, which compares unequal
  // to 1 and also reads as not held.
  return Deliver(list, win32::ToHwnd(owner), record) == 1;
}

}  // namespace corvelle::e2e
