/*
 * Drives one run of the real program from a test. It starts the process and waits for the main
 * window, the hook's switch and the icon request broadcast. It then works the program through its
 * tray icon's callback messages, real clicks on its grid and its Exit question. Helpers pick the
 * own icon out of a TraySpy's recorded calls and search windows by class. The steps share main_,
 * which Start sets and later steps use, so Start must come first.
 */
#include "tests/e2e/harness/corvelle_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "tests/e2e/harness/corvelle_program.h"
#include "tests/e2e/harness/give_input.h"
#include "tests/e2e/harness/input.h"
#include "tests/e2e/harness/paths.h"
#include "tests/e2e/harness/wait.h"

namespace corvelle::e2e {
namespace {

using namespace std::chrono_literals;

// Filled in by FindChildOfClass and read by MatchClass through the LPARAM; found stays null when
// nothing matches.
struct ClassSearch {
  const char* className;
  std::optional<LONG> top;
  HWND found = nullptr;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ClassSearch*>(data);
  char buffer[64] = {};
  ::GetClassNameA(window, buffer, sizeof buffer);
  // The class name is compared without regard to case. Names of 64 characters or more are cut by
  // the buffer.
  if (::lstrcmpiA(buffer, search->className) != 0) return TRUE;
  RECT rect{};
  ::GetWindowRect(window, &rect);
  // The top edge is in screen coordinates and may differ by up to 8 pixels: with top 100, a window
  // whose top lies anywhere from 92 to 108 matches.
  if (search->top && std::abs(rect.top - *search->top) > 8) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

bool IsOwnIconAdd(const TrayEvent& event) {
  return event.message == nim::NIM_ADD && event.id == kOwnIconId;
}

bool HasOwnIconAdd(const std::vector<TrayEvent>& events) {
  return std::any_of(events.begin(), events.end(), IsOwnIconAdd);
}

TrayEvent OwnIconAdd(const TraySpy& spy) {
  const std::vector<TrayEvent> events = spy.Events();
  const auto add = std::find_if(events.begin(), events.end(), IsOwnIconAdd);
  // When no add was seen it returns a default event, and that event's window 0 tells callers there
  // is none.
  return add != events.end() ? *add : TrayEvent{};
}

bool LastCallIs(const TraySpy& spy, WindowHandle owner, std::uint32_t id, std::uint32_t message) {
  const auto events = spy.EventsOf(owner, id);
  // Only calls for this owner's icon `id` count. When there are none at all, the result is false.
  return !events.empty() && events.back().message == message;
}

HWND FindChildOfClass(HWND parent, const char* className, std::optional<LONG> top) {
  ClassSearch search{className, top};
  ::EnumChildWindows(parent, &MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

static BOOL CALLBACK MatchOpenMenu(HWND window, LPARAM data) {
  char className[16] = {};
  ::GetClassNameA(window, className, sizeof className);
  // #32768 is the class of popup menu windows; hidden ones are skipped.
  if (std::string_view(className) != "#32768" || !::IsWindowVisible(window)) return TRUE;
  // A menu window that holds no menu answers 0 here and is passed over.
  if (::SendMessageA(window, MN_GETHMENU, 0, 0) == 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

HWND OpenMenuWindow() {
  HWND found = nullptr;
  ::EnumWindows(&MatchOpenMenu, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND OpenIconsMenu(const TraySpy& spy) {
  const TrayEvent own = OwnIconAdd(spy);
  if (own.window == 0) return nullptr;
  ::PostMessageA(win32::ToHwnd(own.window), own.callbackMessage, own.id, WM_RBUTTONUP);
  HWND menu = nullptr;
  // If the wait times out, its result is ignored and menu stays null.
  WaitUntil([&] { return (menu = OpenMenuWindow()) != nullptr; });
  return menu;
}

void CorvelleRun::Start(const std::vector<std::string>& arguments) {
  // Created before the process so that the program's TaskbarCreated broadcast reaches it and Told
  // counts it. It is destroyed when Start returns.
  const TaskbarListener listener;
  process_.emplace(ToolPath("corvelle.exe"), arguments);
  // Each ASSERT leaves Start at once on failure, and the caller sees that through
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(WaitUntil([&] { return (main_ = CorvelleMainWindow()) != nullptr; }))
      << "no main window";
  ASSERT_TRUE(WaitUntil(CorvelleReporting)) << "the hook was not switched on";
  ASSERT_TRUE(WaitUntil([&] { return listener.Told() > 0; }))
      << "running programs were not asked for their icons";
}

void CorvelleRun::ShowByOwnIcon(const TraySpy& spy) {
  // Waits up to ten seconds for the own icon's add. On failure it prints the recorded events.
  ASSERT_TRUE(spy.WaitFor(HasOwnIconAdd, 10s)) << Describe(spy.Events());
  // The double click is posted as the icon's callback message, so no real input and no hot key is
  // needed.
  const TrayEvent add = OwnIconAdd(spy);
  ::PostMessageA(win32::ToHwnd(add.window), add.callbackMessage, add.id, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main_) != FALSE; }));
  // Being visible is not enough: the window must also have come in front.
  ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == main_; }));
}

POINT CorvelleRun::FirstRowBox() const {
  // The grid's first 16 pixels, in the row's middle.
  POINT box{8, 8};
  ::ClientToScreen(FindChildOfClass(main_, "CorvelleGrid"), &box);
  return box;
}

bool CorvelleRun::ClickFirstRowBoxUntil(const TraySpy& spy, WindowHandle owner, std::uint32_t id,
                                        std::uint32_t message) const {
  const POINT box = FirstRowBox();
  // The trace is the count of the owner's calls. Once that count changes, the click has arrived
  // and the box is not clicked again, even if the last call is still not `message`.
  return GiveInput({.give = [&] { return ClickAt(box); },
                    .effect = [&] { return LastCallIs(spy, owner, id, message); },
                    .trace = [&] { return std::to_string(spy.EventsOf(owner, id).size()); }});
}

void CorvelleRun::Exit(bool yes) {
  ASSERT_TRUE(AnswerExit(main_, yes)) << "no Exit button or no question";
  if (!yes) return;
  // Pumping: the program's end restores windows of the test, which needs
  // this thread's answer. Longer than the bound the program itself gives its
  // last icon calls at the end (ten seconds), so that a slow one is not
  // taken for a program that never ends.
  ASSERT_TRUE(WaitUntil([&] { return !process_->Running(); }, 30s)) << "still running";
  // Reads the exit code without waiting. An exit code other than 0 fails here.
  ASSERT_EQ(process_->Wait(0ms), 0u);
  // The process is dropped only after a clean end; after No it keeps running.
  process_.reset();
}

}  // namespace corvelle::e2e
