// grid_host.exe: a window with the grid of captured icons on a real
// captured-icon list, wired as the main window wires them, for the Wine tests
// and for looking at the grid. The tests play the hook: they send the list's
// window notify records, then use the grid with real mouse and key input.
//
// The host's control window (class "CorvelleGridHost", title
// "grid host PID") answers these messages, sent with SendMessage:
//
//   kGridListWindow                        the list's message window
//   kGridCount                             Count
//   kGridState         wParam=index        IsHidden 1 | AutoHide 2
//   kGridOwner         wParam=index        Wnd
//   kGridPartPoint     wParam=row          the middle of the row's band
//                      lParam=part         (TTrayGridPart) on the screen,
//                                          MAKELONG(x, y)
//   kGridRow                               the current row
//   kGridRememberedPlace wParam=index      place of the icon's executable in
//                                          the remembered list; -1 if none
//   kGridFormWindow                        the form's window
//   kGridSetState      wParam=index        0 shown, 1 hidden, 2 hidden while
//                      lParam=state        inactive (for pictures); 1
//   kGridDragging                          1 while a drag is under way
//   kGridFocus                             brings the form to the front and
//                                          gives the grid the focus; 1 when
//                                          it has it
//
// An index outside the list answers 0. WM_CLOSE ends the host.
//
// With --demo the host captures a few icons in the desktop window's name in the
// three states (for pictures of the grid).

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/hook_link.h"
#include "app/icon_commands.h"
#include "framework/forms.h"
#include "framework/win32/win32_peers.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_base.h"
#include "tests/e2e/hosts/grid_host.h"
#include "tray/owned_tray_icon_list.h"
#include "ui/tray_grid.h"

namespace corvelle::e2e {
namespace {

class ControlWindow final : public win32::WindowBase {
 public:
  ControlWindow(TApplication& application, TForm& form, TQvOwnedTrayIconListEx& list,
                TQvTrayGrid& grid)
      : application_(application), form_(form), list_(list), grid_(grid) {
    const std::string title = "grid host " + std::to_string(::GetCurrentProcessId());
    Create({.className = kGridHostClass, .title = title.c_str(), .exStyle = WS_EX_TOOLWINDOW});
  }
  ~ControlWindow() override { Destroy(); }

 private:
  bool Valid(WPARAM index) const { return static_cast<int>(index) < list_.Count(); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int index = static_cast<int>(wParam);
    switch (message) {
      case kGridListWindow: return static_cast<LRESULT>(list_.Handle());
      case kGridCount: return list_.Count();
      case kGridState: {
        if (!Valid(wParam)) return 0;
        const TQvOwnedTrayIcon& icon = list_.Items(index);
        return (icon.IsHidden() ? kGridHidden : 0) | (icon.AutoHide() ? kGridAutoHide : 0);
      }
      case kGridOwner: return Valid(wParam) ? static_cast<LRESULT>(list_.Items(index).Wnd) : 0;
      case kGridPartPoint: {
        const TRect band = grid_.GetPartRect(index, static_cast<TTrayGridPart>(lParam));
        POINT middle{(band.left + band.right) / 2, (band.top + band.bottom) / 2};
        ::ClientToScreen(win32::ToHwnd(grid_.Handle()), &middle);
        return MAKELONG(middle.x, middle.y);
      }
      case kGridRow: return grid_.Row();
      case kGridRememberedPlace: {
        if (!Valid(wParam)) return -1;
        int place = -1;
        list_.AutoHideList().FindByExeName(list_.Items(index).GetExeName(), place);
        return place;
      }
      case kGridFormWindow: return static_cast<LRESULT>(form_.Handle());
      case kGridSetState: {
        if (!Valid(wParam)) return 0;
        TQvOwnedTrayIcon& icon = list_.Items(index);
        icon.SetAutoHide(lParam == 2);
        if (lParam != 2) icon.SetHidden(lParam == 1);
        grid_.RedrawRow(grid_.FixedRows() + index);
        return 1;
      }
      case kGridDragging: return grid_.Dragging() ? 1 : 0;
      case kGridFocus: {
        const HWND grid = win32::ToHwnd(grid_.Handle());
        ::SetForegroundWindow(win32::ToHwnd(form_.Handle()));
        ::SetFocus(grid);
        return ::GetFocus() == grid ? 1 : 0;
      }
      case WM_CLOSE: application_.Terminate(); return 0;
      default: return Default(message, wParam, lParam);
    }
  }

  TApplication& application_;
  TForm& form_;
  TQvOwnedTrayIconListEx& list_;
  TQvTrayGrid& grid_;
};

// Icons in the name of the desktop's window: the list captures only other
// programs' icons, and the system's own pictures can be copied.
class Demo {
 public:
  explicit Demo(TQvOwnedTrayIconListEx& list) {
    const struct {
      const char* icon;
      const char16_t* tip;
      int state;
    } icons[] = {
        {IDI_INFORMATION, u"Volume", 0},
        {IDI_WARNING, u"Network: connected", 1},
        {IDI_QUESTION, u"Mail - 3 unread messages", 2},
        {nullptr, u"Backup finished", 0},
        {IDI_ERROR, u"Printer: out of paper", 1},
    };
    std::uint32_t id = 1;
    for (const auto& demo : icons) {
      TrayNotifyRecord record;
      record.NotifyMessage = NIM_ADD;
      record.hWnd = win32::FromHwnd(::GetDesktopWindow());
      record.uID = static_cast<std::int32_t>(id++);
      record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
      record.uCallbackMessage = WM_APP + 100;
      record.hIcon = demo.icon != nullptr ? win32::FromHicon(::LoadIconA(nullptr, demo.icon)) : 0;
      std::u16string_view(demo.tip).copy(record.szTip, 63);
      const int before = list.Count();
      list.HandleNotification(record);
      if (list.Count() == before) continue;
      TQvOwnedTrayIcon& icon = list.Items(list.Count() - 1);
      icon.SetAutoHide(demo.state == 2);
      if (demo.state != 2) icon.SetHidden(demo.state == 1);
    }
  }
};

int Run(bool demo) {
  win32::Win32Platform win;
  Platform& platform = win.platform();
  TApplication application(platform);
  win32::Win32PeerFactory factory;
  application.SetPeerFactory(&factory);

  TQvOwnedTrayIconListEx list(platform);
  list.ExcludeIcon.ExeName = platform.system.ExecutablePath();
  list.AutoSort = true;
  list.NoTitleStr = "<no title>";

  TForm& form = application.CreateForm("frmGridHost", "TfrmGridHost");
  form.SetCaption("Corvelle - grid host");
  form.SetBounds(60, 60, 360, 220);
  auto& grid = form.Create<TQvTrayGrid>("TrayGrid", platform, &list);
  grid.SetParent(&form);
  grid.SetBounds(8, 8, 330, 164);
  grid.SetTitle("Name");
  HookLink hook(platform, [&] { application.Terminate(); });
  TIconCommands commands(form, platform, grid, &list, hook);

  list.OwnedTrayIconChanged = [&](TQvOwnedTrayIconList&, int index, TQvOwnedTrayIconOper oper) {
    if (oper == TQvOwnedTrayIconOper::opChanged) {
      grid.RedrawRow(grid.FixedRows() + index);
    } else {
      grid.UpdateRowCount();
    }
    commands.UpdateIconActions();
  };
  list.OwnedTrayIconAfterDelete = [&](TQvOwnedTrayIconList&, int) {
    grid.UpdateRowCount();
    commands.UpdateIconActions();
  };
  commands.UpdateIconActions();

  std::optional<Demo> demoIcons;
  if (demo) demoIcons.emplace(list);
  grid.UpdateRowCount();

  ControlWindow control(application, form, list, grid);
  form.Show();
  // The column fills the grid, as the main window keeps it.
  RECT client{};
  ::GetClientRect(win32::ToHwnd(grid.Handle()), &client);
  grid.SetColWidth(client.right);
  ::SetForegroundWindow(win32::ToHwnd(form.Handle()));
  ::SetFocus(win32::ToHwnd(grid.Handle()));

  const int code = win32::RunApplication(application);
  list.OwnedTrayIconChanged = nullptr;
  list.OwnedTrayIconAfterDelete = nullptr;
  grid.SetTrayIconList(nullptr);
  commands.SetTrayIconList(nullptr);
  return code;
}

}  // namespace
}  // namespace corvelle::e2e

int main(int argc, char** argv) {
  try {
    return corvelle::e2e::Run(argc > 1 && std::string(argv[1]) == "--demo");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "grid_host: %s\n", error.what());
    return 1;
  }
}
