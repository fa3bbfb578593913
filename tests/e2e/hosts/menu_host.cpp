// menu_host.exe: the tray menu as the main window sets it up, for the Wine
// tests and the screenshot: the popup list of the menu unit with its real
// message-filter hook, the real owner-drawn menu with the fixed items
// (stand-in actions), a captured-icon list with its real message window
// (the tests play the hook and send it notify records), and the program's
// own tray icon, whose right click opens the menu.
//
//   menu_host.exe [/log FILE] [/demo]
//
// /demo captures three icons in the desktop window's name, hides them and opens the
// menu at (900, 740), for the README's picture (scripts/menu-screenshot).
//
// Logs one line per event: "ready", "right up" (the own icon's right-button
// release), "popup" (the menu is being built),
// "closed" (the menu has returned), "show/hide" and "exit" (the fixed items'
// actions).
//
// Its control window (class "CorvelleMenuHost", title "menu host PID", also
// the main window of the menu) answers, through SendMessage:
//
//   kMenuHostListWindow                     the list's message window
//   kMenuHostCount                          Count
//   kMenuHostHide / kMenuHostAutoHide  wParam=index   SetHidden / SetAutoHide(true); 1
//   kMenuHostMenuOpen                       1 while the menu is open
//   kMenuHostItemPoint      wParam=position the screen centre of the open
//                                           menu's item, x | y << 16; 0 when none
//   kMenuHostPopups                         menus opened so far
//   kMenuHostSelected                       the position of the open menu's
//                                           highlighted item; -1 when none
//
// WM_CLOSE ends the host.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/tray_menu.h"
#include "framework/action.h"
#include "framework/forms.h"
#include "framework/image_list.h"
#include "framework/win32/win32_peers.h"
#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_base.h"
#include "tests/e2e/hosts/menu_host.h"
#include "tray/owned_tray_icon.h"
#include "tray/owned_tray_icon_list.h"
#include "ui/win32/menu_system.h"

namespace corvelle::e2e {
namespace {

class Log {
 public:
  explicit Log(const std::string& path)
      : file_(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  void Line(const std::string& text) const {
    const std::string line = text + "\r\n";
    DWORD written = 0;
    if (file_) {
      ::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
  }

 private:
  win32::UniqueFile file_;
};

class ControlWindow final : public win32::WindowBase {
 public:
  ControlWindow(TQvOwnedTrayIconListEx& list, TPopupMenu& menu, const int& popups)
      : list_(list), menu_(menu), popups_(popups) {
    const std::string title = "menu host " + std::to_string(::GetCurrentProcessId());
    Create({.className = kMenuHostClass, .title = title.c_str(), .exStyle = WS_EX_TOOLWINDOW});
  }
  ~ControlWindow() override { Destroy(); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < list_.Count();
    switch (message) {
      case kMenuHostListWindow: return static_cast<LRESULT>(list_.Handle());
      case kMenuHostCount: return list_.Count();
      case kMenuHostHide:
        if (valid) list_.Items(index).SetHidden(true);
        return valid;
      case kMenuHostAutoHide:
        if (valid) list_.Items(index).SetAutoHide(true);
        return valid;
      case kMenuHostMenuOpen: return menu_.HandleOf(menu_.Items()) != 0;
      case kMenuHostItemPoint: {
        const HMENU open = win32::ToHmenu(menu_.HandleOf(menu_.Items()));
        RECT rect{};
        if (open == nullptr ||
            !::GetMenuItemRect(nullptr, open, static_cast<UINT>(wParam), &rect)) {
          return 0;
        }
        const LRESULT x = (rect.left + rect.right) / 2;
        const LRESULT y = (rect.top + rect.bottom) / 2;
        return x | y << 16;
      }
      case kMenuHostPopups: return popups_;
      case kMenuHostSelected: {
        const HMENU open = win32::ToHmenu(menu_.HandleOf(menu_.Items()));
        const int count = open != nullptr ? ::GetMenuItemCount(open) : 0;
        for (int i = 0; i < count; ++i) {
          if (::GetMenuState(open, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) return i;
        }
        return -1;
      }
      case WM_CLOSE:
        // An open menu would keep its loop going past the quit request.
        ::EndMenu();
        ::PostQuitMessage(0);
        return 0;
      default: return Default(message, wParam, lParam);
    }
  }

  TQvOwnedTrayIconListEx& list_;
  TPopupMenu& menu_;
  const int& popups_;
};

// Three icons in the name of the desktop's window (the list captures only
// other programs' icons), captured as the hook would report them and hidden
// by the user.
void CaptureDemoIcons(TQvOwnedTrayIconList& list) {
  struct Demo {
    const char16_t* tip;
    LPCSTR icon;
  };
  std::uint32_t id = 1;
  for (const Demo& demo :
       {Demo{u"Volume", IDI_INFORMATION}, Demo{u"Network: connected", IDI_SHIELD},
        Demo{u"Updates available", IDI_WARNING}}) {
    TrayNotifyRecord record;
    record.NotifyMessage = nim::NIM_ADD;
    record.cbSize = 88;
    record.hWnd = win32::FromHwnd(::GetDesktopWindow());
    record.uID = id++;
    record.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP;
    record.uCallbackMessage = WM_APP;
    record.hIcon = win32::FromHicon(::LoadIconA(nullptr, demo.icon));
    std::u16string_view(demo.tip).copy(record.szTip, 64);
    list.HandleNotification(record);
  }
  for (int i = 0; i < list.Count(); ++i) list.Items(i).SetHidden(true);
}

int Run(const std::string& logPath, bool demo) {
  const Log log(logPath);
  win32::Win32Platform win;
  Platform& platform = win.platform();
  TApplication app(platform);
  win32::Win32PeerFactory peers;
  app.SetPeerFactory(&peers);
  win32::Win32MenuSystem menus;
  TQvMenusUnit unit(app, menus);

  // The main window's menu and actions, as its resource makes them.
  auto& ilTrayIcons = app.Create<TImageList>("ilTrayIcons", 16, 16);
  auto& aShowMainWindow = app.Create<TAction>("aShowMainWindow");
  aShowMainWindow.SetCaption("Show/Hide");
  aShowMainWindow.SetHint("Show All Icons");
  aShowMainWindow.OnExecute = [&](TComponent&) { log.Line("show/hide"); };
  auto& aExit = app.Create<TAction>("aExit");
  aExit.SetCaption("E&xit");
  aExit.SetHint("Exit");
  aExit.OnExecute = [&](TComponent&) { log.Line("exit"); };
  auto& ppmnTray = app.Create<TPopupMenu>("ppmnTray");
  ppmnTray.OwnerDraw = true;
  ppmnTray.AutoHotkeys = false;
  ppmnTray.Images = &ilTrayIcons;
  auto& n1 = ppmnTray.Create<TMenuItem>("N1");
  n1.SetCaption("-");
  auto& itmShowMainWindow = ppmnTray.Create<TMenuItem>("itmShowMainWindow");
  itmShowMainWindow.SetAction(&aShowMainWindow);
  auto& itmExit = ppmnTray.Create<TMenuItem>("itmExit");
  itmExit.SetAction(&aExit);
  itmExit.Default = true;
  for (TMenuItem* item : {&n1, &itmShowMainWindow, &itmExit}) ppmnTray.Items().Add(*item);

  TQvOwnedTrayIconListEx list(platform);
  list.ExcludeIcon.ExeName = platform.system.ExecutablePath();
  list.ExcludeIcon.IconID = kMenuHostOwnIconID;
  int popups = 0;
  ControlWindow control(list, ppmnTray, popups);
  const WindowHandle mainWindow = win32::FromHwnd(control.hwnd());

  TrayMenu tray(platform, menus, unit.PopupList(), ppmnTray, mainWindow);
  tray.TrayIconList = &list;
  list.OwnedTrayIconChanged = [&](TQvOwnedTrayIconList& sender, int index,
                                  TQvOwnedTrayIconOper oper) {
    tray.TrayIconListChanged(sender, index, oper);
  };
  const TNotifyHandler build = ppmnTray.OnPopup;
  ppmnTray.OnPopup = [&, build](TComponent& sender) {
    ++popups;
    build(sender);
    log.Line("popup");
  };

  TQvtrayIcon own(platform, "Corvelle", win32::FromHicon(::LoadIconA(nullptr, IDI_APPLICATION)),
                  mainWindow, kMenuHostOwnIconID);
  own.OnMouseUp = [&](TQvtrayIcon& sender, TMouseButton button) {
    app.Guarded([&] {
      if (button == TMouseButton::mbRight) log.Line("right up");
      const bool opens = button == TMouseButton::mbRight && !tray.MenuShowing;
      tray.TrayIconMouseUp(sender, button);
      if (opens) log.Line("closed");
    });
  };
  own.ShowIcon();
  if (demo) {
    CaptureDemoIcons(list);
    ::SetCursorPos(900, 740);
    ::PostMessageA(win32::ToHwnd(own.Handle()), TrayCallbackMessage, kMenuHostOwnIconID,
                   WM_RBUTTONUP);
  }
  log.Line("ready");

  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  own.HideIcon();
  list.OwnedTrayIconChanged = nullptr;
  return 0;
}

}  // namespace
}  // namespace corvelle::e2e

int main(int argc, char** argv) {
  try {
    std::string logPath;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
      const std::string argument = argv[i];
      if (argument == "/log" && i + 1 < argc) logPath = argv[++i];
      if (argument == "/demo") demo = true;
    }
    return corvelle::e2e::Run(logPath, demo);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "menu_host: %s\n", error.what());
    return 1;
  }
}
