#pragma once
// TForm, a top-level window with its controls, and TApplication, which owns
// the forms, knows the title and help file, takes the request to terminate,
// and holds the one error handler that every boundary reports to.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/dpi.h"
#include "framework/geometry.h"
#include "framework/menus.h"
#include "platform/platform.h"

namespace corvelle {

// The caption of the message box that shows an error nobody handled.
inline constexpr std::string_view kErrorBoxCaption = "Corvelle";

class TForm : public TControl {
 public:
  // `className` names the form's class, as language files address it.
  explicit TForm(std::string className = "TForm") : className_(std::move(className)) {
    SetInitialVisible(false);
  }
  std::string_view ClassName() const override { return className_; }

  // Keys typed in the form's controls reach the form's OnKeyDown first.
  bool KeyPreview = false;
  // Whether the caption offers the maximise button; read when the window is made.
  bool MaximizeBox = true;
  // The window's icon (caption and task switcher); read when the window is made.
  IconHandle Icon = 0;
  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool stayOnTop);

  // Makes the window (and its controls' windows) when there is a factory,
  // then shows it and raises OnShow.
  void Show();
  void Hide() { SetVisible(false); }
  TNotifyHandler OnShow;

  // The DPI the window is laid out for: the design's until the program
  // learns the window's own.
  int Dpi() const { return dpi_; }
  void SetDpi(int dpi) { dpi_ = dpi > 0 ? dpi : DesignDpi; }
  // The size of the client area as the window last reported it; none before
  // it did.
  std::optional<TPoint> ReportedClientSize() const { return clientSize_; }
  // The window moved or changed its size (the user dragged it, the system
  // placed it): the peer reports its rectangle on the screen and its client
  // area's size. The form takes them as its bounds and raises OnResize when
  // a size changed.
  void UserBoundsChanged(const TRect& window, TPoint clientSize);
  TNotifyHandler OnResize;

  // The form's own creation and destruction events, raised by the program.
  void DoCreate();
  void DoDestroy();
  TNotifyHandler OnCreate;
  TNotifyHandler OnDestroy;

  // A key typed in `target` (the form or one of its controls): an enabled
  // action of the form with that shortcut runs and takes the key; otherwise
  // the form previews it when KeyPreview is set, then the target gets it.
  void DispatchKeyDown(TControl& target, std::uint16_t& key, TShiftState shift);
  // Executes the first enabled action of the form whose shortcut is
  // `shortCut`; false when none took it.
  bool IsShortCut(TShortCut shortCut);

  // Sees every message of the form's window before the framework; a result
  // ends the message there, nothing lets the framework handle it.
  virtual std::optional<LResult> WndProc(std::uint32_t message, WParam wParam, LParam lParam);

 protected:
  // Frees the form's components and then its window. A derived form calls
  // it first in its destructor, so that no message reaches it, and no
  // control's handler runs, once its own members are gone.
  void DestroyHandle();

 private:
  std::string className_;
  bool stayOnTop_ = false;
  int dpi_ = DesignDpi;
  std::optional<TPoint> clientSize_;
};

class TApplication : public TComponent {
 public:
  explicit TApplication(Platform& platform);
  ~TApplication() override;
  std::string_view ClassName() const override { return "TApplication"; }
  TApplication* Application() const override { return const_cast<TApplication*>(this); }

  corvelle::Platform& GetPlatform() const { return platform_; }
  std::string Title;
  std::string HelpFile;
  // The hidden window that stands for the program (no taskbar button), when
  // the program has one; set by the program's entry.
  WindowHandle Handle = 0;
  // The program's icon, given to the application window.
  IconHandle Icon() const { return icon_; }
  void SetIcon(IconHandle icon);

  // Creates a form owned by the application.
  template <typename F = TForm, typename... Args>
  F& CreateForm(std::string name, Args&&... args) {
    return Create<F>(std::move(name), std::forward<Args>(args)...);
  }
  // The forms, in creation order; the first is the main form.
  std::vector<TForm*> Forms() const;
  TForm* MainForm() const;

  // Asks the message loop to end; it ends once the current message is done.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Set by the message loop: how a terminate request reaches it.
  std::function<void()> OnTerminate;

  // The one error handler: OnException when assigned, otherwise the error's
  // text in a message box captioned "Corvelle". Never throws.
  void HandleException(std::exception_ptr error) noexcept override;
  std::function<void(std::exception_ptr error)> OnException;
  virtual void ShowException(std::string_view text);

  // The help engine on HelpFile.
  bool HelpCommand(std::uint32_t command, std::uintptr_t data);

  IPeerFactory* PeerFactory() const override { return peerFactory_; }
  void SetPeerFactory(IPeerFactory* factory) { peerFactory_ = factory; }

  TPopupList& PopupList();
  // Puts `list` in place of the current popup list, taking over its menus.
  void SetPopupList(std::unique_ptr<TPopupList> list);

 private:
  corvelle::Platform& platform_;
  IconHandle icon_ = 0;
  bool terminated_ = false;
  IPeerFactory* peerFactory_ = nullptr;
  std::unique_ptr<TPopupList> popupList_;
};

// The text of an error as the error box shows it.
std::string ExceptionText(std::exception_ptr error);

// Takes an error caught at a boundary that no component owns (a timer
// without an owner, a hidden message window) to the handler of the running
// application, the first one made in this process that still exists. Without
// one the error is dropped, since it may not cross the boundary.
void HandleUnownedException(std::exception_ptr error) noexcept;

}  // namespace corvelle
