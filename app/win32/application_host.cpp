#include "app/win32/application_host.h"

#include <string>
#include <utility>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/window_base.h"

namespace corvelle::win32 {

// Hidden and a tool window, so that the program has no taskbar button. A
// request to close it ends the program as its exit command does.
class ApplicationHost::Window final : public WindowBase {
 public:
  Window(TApplication& application) : application_(application) {
    Create({.className = "CorvelleApplication",
            .title = application.Title.c_str(),
            .exStyle = WS_EX_TOOLWINDOW});
  }
  ~Window() override { Destroy(); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_CLOSE) return Default(message, wParam, lParam);
    application_.Terminate();
    // The loop may not listen to the application (the main window's own
    // loop); a quit message ends any.
    ::PostQuitMessage(0);
    return 0;
  }

  TApplication& application_;
};

ApplicationHost::ApplicationHost(TApplication& application, std::function<void()> runMainWindow)
    : application_(application), runMainWindow_(std::move(runMainWindow)) {}

ApplicationHost::~ApplicationHost() = default;

void ApplicationHost::SetTitle(std::string_view title) { application_.Title = title; }

void ApplicationHost::SetHelpFile(std::string_view helpFile) { application_.HelpFile = helpFile; }

WindowHandle ApplicationHost::ApplicationWindow() {
  if (!window_) {
    window_ = std::make_unique<Window>(application_);
    application_.Handle = FromHwnd(window_->hwnd());
  }
  return application_.Handle;
}

void ApplicationHost::Run() {
  if (runMainWindow_) runMainWindow_();
}

void ApplicationHost::Terminate() { application_.Terminate(); }

void ApplicationHost::HandleException(std::exception_ptr error) noexcept {
  application_.HandleException(error);
}

}  // namespace corvelle::win32
