#pragma once
// One run of the real corvelle.exe for a scenario: started until its hook is
// on and the running programs were asked for their icons, its window shown
// from its own icon, its Exit question answered. Its steps report failures
// with GoogleTest's fatal assertions: call them in ASSERT_NO_FATAL_FAILURE.

#include "platform/win32/win32_api.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/window_base.h"
#include "tests/e2e/harness/child_process.h"
#include "tests/e2e/harness/tray_spy.h"

namespace corvelle::e2e {

// The ID of Corvelle's own icon.
inline constexpr std::uint32_t kOwnIconId = 6454667;

bool IsOwnIconAdd(const TrayEvent& event);
bool HasOwnIconAdd(const std::vector<TrayEvent>& events);
// The own icon's first add that `spy` saw; one with window 0 when none.
TrayEvent OwnIconAdd(const TraySpy& spy);

// Whether the last call of the owner's icon `id` that `spy` saw is `message`.
bool LastCallIs(const TraySpy& spy, WindowHandle owner, std::uint32_t id, std::uint32_t message);

// The first child window of the class `className`, at any depth; with
// `top`, the first whose top edge lies within 8 pixels of that screen row.
HWND FindChildOfClass(HWND parent, const char* className, std::optional<LONG> top = {});

// The window of the popup menu that is open now: a visible window of the
// menus' class that holds a menu. Wine may leave an emptied one of that class
// on view (black, with no menu), which a search by class alone would find.
HWND OpenMenuWindow();

// Opens the menu of hidden icons as a right click on the own icon does and
// waits for it; its window, or none when it did not open.
HWND OpenIconsMenu(const TraySpy& spy);

// A hidden top-level window of the test that hears "TaskbarCreated", as the
// windows of every running program do, and counts how often.
class TaskbarListener final : public win32::WindowBase {
 public:
  TaskbarListener() : message_(::RegisterWindowMessageA("TaskbarCreated")) {
    Create({.className = "CorvelleE2ETaskbarListener", .exStyle = WS_EX_TOOLWINDOW});
  }
  ~TaskbarListener() override { Destroy(); }
  int Told() const { return told_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == message_) ++told_;
    return Default(message, wParam, lParam);
  }
  UINT message_;
  int told_ = 0;
};

class CorvelleRun {
 public:
  // Starts corvelle.exe with `arguments` and waits until its set-up has
  // switched the hook on (the main window exists before that, and a
  // program's icon added in between would not be seen) and has asked the
  // running programs for their icons.
  void Start(const std::vector<std::string>& arguments = {});

  // Shows the window in front with a double click on the own icon, once
  // that is there: no key of a hot key is involved.
  void ShowByOwnIcon(const TraySpy& spy);

  // The box of the grid's first row, on the screen.
  POINT FirstRowBox() const;

  // Clicks the box of the grid's first row until the last call of the
  // owner's icon `id` that `spy` sees is `message`. The box toggles: it is
  // clicked again only while the owner's calls are as before.
  bool ClickFirstRowBoxUntil(const TraySpy& spy, WindowHandle owner, std::uint32_t id,
                             std::uint32_t message) const;

  // Presses the Exit button and answers the question; after Yes, waits for
  // the program's clean end.
  void Exit(bool yes);

  HWND Main() const { return main_; }
  bool Running() const { return process_ && process_->Running(); }
  ChildProcess& Process() { return *process_; }
  // Lets go of the process (ending it if it still runs).
  void Reset() { process_.reset(); }

 private:
  std::optional<ChildProcess> process_;
  HWND main_ = nullptr;
};

}  // namespace corvelle::e2e
