/*
 * Implements forms and the application. A form routes each typed key in order: first to an enabled
 * action anywhere in its component tree whose shortcut matches, then to the form itself when
 * KeyPreview is set, then to the target control. The application owns its forms as components and
 * treats the first form created as the main one. Every caught error ends at its handler. The first
 * application constructed is also registered for the whole process, so that boundaries without an
 * owner can reach it.
 */
#include "framework/forms.h"

#include <stdexcept>

namespace corvelle {
namespace {

// The application of this process, while it exists; the UI thread's alone.
TApplication* g_runningApplication = nullptr;

// Actions of the form at any depth of its component tree, in tree order.
TAction* FindShortCutAction(TComponent& root, TShortCut shortCut) {
  // Depth-first in creation order: a component's own actions are searched before those of its
  // later siblings.
  for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
    TComponent& component = root.Components(i);
    if (auto* action = dynamic_cast<TAction*>(&component)) {
      // Disabled actions with the shortcut are skipped, so a later enabled one can still match.
      if (action->ShortCut() == shortCut && action->Enabled()) return action;
    }
    if (TAction* found = FindShortCutAction(component, shortCut)) return found;
  }
  return nullptr;
}

}  // namespace

void TForm::SetStayOnTop(bool stayOnTop) {
  if (stayOnTop == stayOnTop_) return;
  stayOnTop_ = stayOnTop;
  Mirror(TChange::Style);
}

void TForm::Show() {
  CreatePeers();
  // Peers are made even for a form that is already visible, but OnShow is raised only on the
  // change from hidden to visible.
  if (Visible()) return;
  SetVisible(true);
  if (OnShow) OnShow(*this);
}

void TForm::UserBoundsChanged(const TRect& window, TPoint clientSize) {
  // A missing earlier client size counts as a change, so the first report always raises OnResize;
  // a pure move leaves both sizes equal and raises nothing.
  const bool resized = window.Width() != Width() || window.Height() != Height() || !clientSize_ ||
                       *clientSize_ != clientSize;
  TakeBounds(window.left, window.top, window.Width(), window.Height());
  clientSize_ = clientSize;
  if (resized && OnResize) OnResize(*this);
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(*this);
}

void TForm::DoDestroy() {
  if (OnDestroy) OnDestroy(*this);
}

void TForm::DispatchKeyDown(TControl& target, std::uint16_t& key, TShiftState shift) {
  // A key of 0 has already been consumed; an executed shortcut consumes the key and stops the
  // routing.
  if (key != 0 && IsShortCut(ShortCut(key, shift))) {
    key = 0;
    return;
  }
  // Only keys typed in the form's controls are previewed; a key typed in the form itself reaches
  // its KeyDown once, below.
  if (KeyPreview && &target != this) {
    KeyDown(key, shift);
    if (key == 0) return;
  }
  target.KeyDown(key, shift);
}

bool TForm::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  TAction* action = FindShortCutAction(*this, shortCut);
  // When Execute returns false, the key goes on to the rest of the routing.
  return action != nullptr && action->Execute();
}

void TForm::DestroyHandle() {
  DestroyComponents();
  SetPeer(nullptr);
}

std::optional<LResult> TForm::WndProc(std::uint32_t, WParam, LParam) { return std::nullopt; }

TApplication::TApplication(corvelle::Platform& platform) : platform_(platform) {
  // Only the first live application registers; one made while it exists is never reached by
  // HandleUnownedException.
  if (g_runningApplication == nullptr) g_runningApplication = this;
}

TApplication::~TApplication() {
  if (g_runningApplication == this) g_runningApplication = nullptr;
  // The forms' menus unregister from the popup list, which must outlive them.
  DestroyComponents();
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> forms;
  for (std::size_t i = 0; i < ComponentCount(); ++i) {
    // Components that are not forms are skipped, so the main form need not be the first component.
    if (auto* form = dynamic_cast<TForm*>(&Components(i))) forms.push_back(form);
  }
  return forms;
}

TForm* TApplication::MainForm() const {
  const std::vector<TForm*> forms = Forms();
  return forms.empty() ? nullptr : forms.front();
}

void TApplication::SetIcon(IconHandle icon) {
  icon_ = icon;
  // Without an application window the icon is only stored.
  if (Handle == 0) return;
  for (WParam size : {wnd::ICON_BIG, wnd::ICON_SMALL}) {
    platform_.windows.SendMessage(Handle, msg::WM_SETICON, size, static_cast<LParam>(icon));
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  if (OnTerminate) OnTerminate();
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
  try {
    if (OnException) {
      OnException(error);
    } else {
      ShowException(ExceptionText(error));
    }
  } catch (...) {
    // The handler itself failed: there is nobody left to tell.
  }
}

void TApplication::ShowException(std::string_view text) {
  const TForm* mainForm = MainForm();
  // With no main form the owner handle is 0, so the box has no owner window.
  platform_.dialogs.MessageBox(mainForm != nullptr ? mainForm->Handle() : 0, text, kErrorBoxCaption,
                               mb::MB_OK | mb::MB_ICONSTOP);
}

bool TApplication::HelpCommand(std::uint32_t command, std::uintptr_t data) {
  if (HelpFile.empty()) return false;
  const TForm* mainForm = MainForm();
  return platform_.dialogs.WinHelp(mainForm != nullptr ? mainForm->Handle() : 0, HelpFile, command,
                                   data);
}

TPopupList& TApplication::PopupList() {
  // The list is made on first request.
  if (!popupList_) popupList_ = std::make_unique<TPopupList>(*this);
  return *popupList_;
}

void TApplication::SetPopupList(std::unique_ptr<TPopupList> list) {
  if (!list) throw std::invalid_argument("The application needs a popup list");
  if (popupList_) {
    // The old list's menus are added to the new list before the assignment destroys the old list.
    for (TPopupMenu* menu : popupList_->Menus()) list->Add(*menu);
  }
  popupList_ = std::move(list);
}

void HandleUnownedException(std::exception_ptr error) noexcept {
  if (g_runningApplication != nullptr) g_runningApplication->HandleException(error);
}

std::string ExceptionText(std::exception_ptr error) {
  try {
    // A null error falls through to the generic text, just as an exception not derived from
    // std::exception does.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "An unknown error occurred";
}

}  // namespace corvelle
