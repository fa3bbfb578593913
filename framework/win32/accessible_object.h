#pragma once
// The system's side of an IAccessibleModel: the MSAA object a window hands
// out for WM_GETOBJECT, and the events it reports to assistive tools.

#include "platform/win32/win32_api.h"

#include "framework/accessible.h"

namespace corvelle::win32 {

// Serves one model to the windows that show it. An assistive tool may hold
// the object handed out longer than the window lives: once the server is
// gone (or hands a new window's object out), the old object answers that it
// is disconnected instead of reading a model that may have gone.
class AccessibleServer {
 public:
  explicit AccessibleServer(IAccessibleModel& model) : model_(model) {}
  ~AccessibleServer();
  AccessibleServer(const AccessibleServer&) = delete;
  AccessibleServer& operator=(const AccessibleServer&) = delete;

  // WM_GETOBJECT of `window`: the model's object for OBJID_CLIENT; 0 for
  // anything else, which the window leaves to its default processing.
  LRESULT Answer(HWND window, WPARAM wParam, LPARAM lParam);
  // Lets go of the object handed out, if any.
  void Disconnect();

 private:
  class Object;
  IAccessibleModel& model_;
  Object* object_ = nullptr;
};

// NotifyWinEvent for `event` on the client area of `window`.
void NotifyAccessible(HWND window, TAccEvent event, int child);

}  // namespace corvelle::win32
