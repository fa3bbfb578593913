// intake_host.exe: hosts a captured-icon list with its real message window,
// as the main window does, for the Wine tests. The tests play the hook: they
// send the list's window notify records and read the answers.
//
// The host's control window (class "CorvelleIntakeHost", title
// "intake host PID") answers these messages, sent with SendMessage:
//
//   kHostListWindow                         the list's message window
//   kHostCount                              Count
//   kHostHide / kHostShow     wParam=index  SetHidden(true / false); 1
//   kHostClick                wParam=index lParam=mouse message; 1
//   kHostState                wParam=index  Hidden 1 | WasHidden 2 | AutoHide 4
//                                           | PendingOp << 4
//   kHostOwner / kHostId      wParam=index  Wnd / IconID
//   kHostEventCount                         events raised so far
//   kHostEvent                wParam=n      event n: kind << 16 | index, plus
//                                           kEventValid when the index was
//                                           valid as it was raised
//
// An index outside the list answers 0. WM_CLOSE ends the host.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_base.h"
#include "tests/e2e/hosts/intake_host.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle::e2e {
namespace {

class ControlWindow final : public win32::WindowBase {
 public:
  explicit ControlWindow(TQvOwnedTrayIconListEx& list) : list_(list) {
    list_.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                        TQvOwnedTrayIconOper oper) {
      Record(static_cast<LRESULT>(oper), index, index >= 0 && index < sender.Count());
    };
    list_.OwnedTrayIconAfterDelete = [this](TQvOwnedTrayIconList& sender, int index) {
      Record(kEventAfterDelete, index, index >= 0 && index <= sender.Count());
    };
    const std::string title = "intake host " + std::to_string(::GetCurrentProcessId());
    Create({.className = kHostClass, .title = title.c_str(), .exStyle = WS_EX_TOOLWINDOW});
  }
  ~ControlWindow() override {
    Destroy();
    list_.OwnedTrayIconChanged = nullptr;
    list_.OwnedTrayIconAfterDelete = nullptr;
  }

 private:
  void Record(LRESULT kind, int index, bool valid) {
    events_.push_back(kind << 16 | (index & 0xFFFF) | (valid ? kEventValid : 0));
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int index = static_cast<int>(wParam);
    switch (message) {
      case kHostListWindow: return static_cast<LRESULT>(list_.Handle());
      case kHostCount: return list_.Count();
      case kHostHide: list_.Items(index).SetHidden(true); return 1;
      case kHostShow: list_.Items(index).SetHidden(false); return 1;
      case kHostClick: list_.Items(index).Click(static_cast<std::uint32_t>(lParam)); return 1;
      case kHostState: {
        const TQvOwnedTrayIcon& icon = list_.Items(index);
        return (icon.Hidden ? 1 : 0) | (icon.WasHidden ? 2 : 0) | (icon.AutoHide() ? 4 : 0) |
               static_cast<LRESULT>(icon.PendingOp) << 4;
      }
      case kHostOwner: return static_cast<LRESULT>(list_.Items(index).Wnd);
      case kHostId: return static_cast<LRESULT>(list_.Items(index).IconID);
      case kHostEventCount: return static_cast<LRESULT>(events_.size());
      case kHostEvent: return wParam < events_.size() ? events_[wParam] : 0;
      case WM_CLOSE: ::PostQuitMessage(0); return 0;
      default: return Default(message, wParam, lParam);
    }
  }

  TQvOwnedTrayIconListEx& list_;
  std::vector<LRESULT> events_;
};

int Run() {
  win32::Win32Platform win;
  TQvOwnedTrayIconListEx list(win);
  // As the main window sets it up.
  list.ExcludeIcon.ExeName = win.platform().system.ExecutablePath();
  list.ExcludeIcon.IconID = kOwnTrayIconID;
  list.AutoSort = true;
  ControlWindow control(list);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace
}  // namespace corvelle::e2e

int main() {
  try {
    return corvelle::e2e::Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "intake_host: %s\n", error.what());
    return 1;
  }
}
