// Popup menus as the system's menus. The menu reports its choice as
// WM_COMMAND to the application's popup-list window, which clicks the item.

#include "platform/win32/win32_api.h"

#include "framework/win32/win32_peers.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {
namespace {

void AppendItems(HMENU menu, TMenuItem& parent, bool ownerDraw) {
  for (std::size_t i = 0; i < parent.Count(); ++i) {
    TMenuItem& item = parent.Items(i);
    if (!item.Visible) continue;
    if (item.IsLine()) {
      ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = (item.Enabled ? MF_ENABLED : MF_GRAYED) | (item.Checked ? MF_CHECKED : 0u) |
                 (ownerDraw ? MF_OWNERDRAW : MF_STRING);
    UINT_PTR id = item.Command();
    UniqueMenu sub;
    if (item.Count() > 0) {
      sub.reset(::CreatePopupMenu());
      if (!sub) continue;
      AppendItems(sub.get(), item, ownerDraw);
      flags |= MF_POPUP;
      id = reinterpret_cast<UINT_PTR>(sub.get());
    }
    // An owner-drawn item carries its command as its data.
    const char* data = ownerDraw
                           ? reinterpret_cast<const char*>(static_cast<UINT_PTR>(item.Command()))
                           : item.Caption().c_str();
    if (!::AppendMenuA(menu, flags, id, data)) continue;
    // From here the submenu is destroyed with its parent menu.
    (void)sub.release();
    if (item.Default) ::SetMenuDefaultItem(menu, item.Command(), FALSE);
  }
}

class Win32MenuPeer final : public IMenuPeer {
 public:
  explicit Win32MenuPeer(TPopupMenu& menu) : menu_(menu) {}

  void Popup(int x, int y) override {
    TApplication* application = menu_.Application();
    if (application == nullptr) return;
    // The popup list keeps its window; the menu only reports to it.
    const HWND window = ToHwnd(application->PopupList().Window());
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    AppendItems(menu.get(), menu_.Items(), menu_.OwnerDraw);
    // The choice arrives as a posted WM_COMMAND after the menu has closed.
    ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, window, nullptr);
  }

 private:
  TPopupMenu& menu_;
};

}  // namespace

std::unique_ptr<IMenuPeer> Win32PeerFactory::CreateMenuPeer(TPopupMenu& menu) {
  return std::make_unique<Win32MenuPeer>(menu);
}

}  // namespace corvelle::win32
