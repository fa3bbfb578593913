#pragma once
// The Win32 layer of the framework: real windows and system controls as the
// peers of the core's controls, real menus for its popup menus, and the
// message loop that runs an application.
//
// Peers mirror the control's state into the window; what the user does in the
// window comes back through the control's user-change operations, inside the
// control's guard, so that a handler's error reaches the application's error
// box and never the system.

#include <memory>

#include "framework/forms.h"
#include "framework/peer.h"

namespace corvelle::win32 {

class Win32PeerFactory final : public IPeerFactory {
 public:
  // Registers the common controls this factory makes.
  Win32PeerFactory();
  std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
  std::unique_ptr<IMenuPeer> CreateMenuPeer(TPopupMenu& menu) override;
};

// Runs the thread's message loop until the application is told to terminate;
// returns the exit code of WM_QUIT.
int RunApplication(TApplication& application);

}  // namespace corvelle::win32
