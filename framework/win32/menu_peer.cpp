// Popup menus as the system's menus. The menu reports its choice as
// WM_COMMAND to the application's popup-list window, which clicks the item.

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "framework/dpi.h"
#include "framework/win32/resource_images.h"
#include "framework/win32/win32_peers.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"

namespace corvelle::win32 {
namespace {

// The DPI the menus of the popup list's window are shown at: their font,
// images and margins are the design's scaled to it.
int MenuDpi(const TPopupMenu& menu) {
  TApplication* application = menu.Application();
  return WindowDpi(application != nullptr ? ToHwnd(application->PopupList().Window()) : nullptr);
}

class Win32MenuCanvas final : public IMenuCanvas {
 public:
  Win32MenuCanvas(HDC dc, int dpi) : dc_(dc), selected_(dc, MenuFontForDpi(dpi, false)) {
    ::SetBkMode(dc_, TRANSPARENT);
  }
  void DrawIcon(IconHandle icon, int x, int y, int size) override {
    ::DrawIconEx(dc_, x, y, ToHicon(icon), size, size, 0, nullptr, DI_NORMAL);
  }
  void FillRect(const TRect& rect, int sysColor) override {
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    ::FillRect(dc_, &r, ::GetSysColorBrush(sysColor));
  }
  int TextHeight(std::string_view text) override {
    SIZE size{};
    ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cy;
  }
  void TextOut(int x, int y, std::string_view text, int sysColor) override {
    ::SetTextColor(dc_, ::GetSysColor(sysColor));
    ::TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
  }

 private:
  HDC dc_;
  SelectedObject selected_;
};

class Win32MenuPeer final : public IMenuPeer {
 public:
  explicit Win32MenuPeer(TPopupMenu& menu) : menu_(menu) {}

  void Popup(int x, int y) override {
    TApplication* application = menu_.Application();
    if (application == nullptr) return;
    const HWND window = ToHwnd(application->PopupList().Window());
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    handles_.clear();
    handles_[&menu_.Items()] = menu.get();
    AppendItems(menu.get(), menu_.Items());
    // The popup list keeps its window; the menu only reports to it.
    // The choice arrives as a posted WM_COMMAND after the menu has closed.
    // TPopupMenu::Popup moved a point off every work area to the nearest
    // edge of one; the menu grows away from that edge, into the area.
    const TMenuPlacement& placement = menu_.Placement();
    const UINT align = (placement.alignRight ? TPM_RIGHTALIGN : TPM_LEFTALIGN) |
                       (placement.alignBottom ? TPM_BOTTOMALIGN : TPM_TOPALIGN);
    ::TrackPopupMenu(menu.get(), align | TPM_RIGHTBUTTON, x, y, 0, window, nullptr);
    handles_.clear();
  }

  MenuHandle HandleOf(const TMenuItem& item) const override {
    const auto found = handles_.find(&item);
    return found == handles_.end() ? 0 : FromHmenu(found->second);
  }

  void ItemChanged(const TMenuItem& item) override {
    if (!menu_.OwnerDraw || item.Parent() == nullptr) return;
    const MenuHandle menu = HandleOf(*item.Parent());
    if (menu == 0) return;
    // Declared anew, the item is measured and drawn anew.
    ::ModifyMenuA(ToHmenu(menu), item.Command(), MF_BYCOMMAND | MF_OWNERDRAW, item.Command(),
                  nullptr);
  }

  std::optional<LResult> MenuMessage(std::uint32_t message, WParam, LParam lParam) override {
    if (handles_.empty() || !menu_.OwnerDraw) return std::nullopt;
    if (message == WM_MEASUREITEM) {
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure.CtlType != ODT_MENU) return std::nullopt;
      TMenuItem* item = menu_.FindItem(measure.itemID, false);
      if (item == nullptr) return std::nullopt;
      Measure(*item, measure);
      return TRUE;
    }
    if (message == WM_DRAWITEM) {
      auto& draw = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (draw.CtlType != ODT_MENU) return std::nullopt;
      TMenuItem* item = menu_.FindItem(draw.itemID, false);
      // An item that has gone since the menu opened stays blank.
      if (item != nullptr) Draw(*item, draw);
      return TRUE;
    }
    return std::nullopt;
  }

 private:
  void AppendItems(HMENU menu, TMenuItem& parent) {
    const bool ownerDraw = menu_.OwnerDraw;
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
        AppendItems(sub.get(), item);
        flags |= MF_POPUP;
        id = reinterpret_cast<UINT_PTR>(sub.get());
      }
      // An owner-drawn item carries its command as its data.
      const char* data = ownerDraw
                             ? reinterpret_cast<const char*>(static_cast<UINT_PTR>(item.Command()))
                             : item.Caption().c_str();
      if (!::AppendMenuA(menu, flags, id, data)) continue;
      if (item.RadioItem) MarkAsRadio(menu);
      if (!ownerDraw) ShowImage(menu, item);
      // From here the submenu is destroyed with its parent menu.
      if (sub) handles_[&item] = sub.release();
      if (item.Default) ::SetMenuDefaultItem(menu, item.Command(), FALSE);
    }
  }

  // The last item's check becomes a dot. AppendMenu takes no such flag: its
  // bit means check bitmaps there.
  static void MarkAsRadio(HMENU menu) {
    const UINT last = static_cast<UINT>(::GetMenuItemCount(menu) - 1);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    if (!::GetMenuItemInfoA(menu, last, TRUE, &info)) return;
    info.fType |= MFT_RADIOCHECK;
    ::SetMenuItemInfoA(menu, last, TRUE, &info);
  }

  // The item's picture of the image list beside its caption (a menu that
  // draws itself leaves that to its items).
  void ShowImage(HMENU menu, const TMenuItem& item) const {
    if (menu_.Images == nullptr || item.ImageIndex < 0 ||
        static_cast<std::size_t>(item.ImageIndex) >= menu_.Images->Count()) {
      return;
    }
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem =
        ResourceImageOn(menu_.Images->Image(static_cast<std::size_t>(item.ImageIndex)), COLOR_MENU);
    if (info.hbmpItem == nullptr) return;
    ::SetMenuItemInfoA(menu, static_cast<UINT>(::GetMenuItemCount(menu) - 1), TRUE, &info);
  }

  // The standard size: the image list's square plus margins, and the
  // caption in the menu font.
  void Measure(const TMenuItem& item, MEASUREITEMSTRUCT& measure) const {
    const int dpi = MenuDpi(menu_);
    const int imageWidth = ScaleForDpi(menu_.Images != nullptr ? menu_.Images->Width() : 16, dpi);
    const int imageHeight = ScaleForDpi(menu_.Images != nullptr ? menu_.Images->Height() : 16, dpi);
    SIZE text{};
    if (const WindowDc screen(nullptr); screen) {
      const SelectedObject selected(screen.get(), MenuFontForDpi(dpi, item.Default));
      ::GetTextExtentPoint32A(screen.get(), item.Caption().data(),
                              static_cast<int>(item.Caption().size()), &text);
    }
    measure.itemWidth = static_cast<UINT>(imageWidth + ScaleForDpi(15 + 7, dpi) + text.cx);
    measure.itemHeight =
        static_cast<UINT>(std::max<int>(imageHeight + ScaleForDpi(3, dpi), text.cy + 4));
  }

  void Draw(TMenuItem& item, const DRAWITEMSTRUCT& draw) const {
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    const TRect rect{draw.rcItem.left, draw.rcItem.top, draw.rcItem.right, draw.rcItem.bottom};
    const int dpi = MenuDpi(menu_);
    if (item.OnDrawItem) {
      Win32MenuCanvas canvas(draw.hDC, dpi);
      item.OnDrawItem(
          item, {.dc = ToNumber(draw.hDC), .rect = rect, .selected = selected, .canvas = &canvas});
      return;
    }
    // The standard look of a text item.
    ::FillRect(draw.hDC, &draw.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const bool grayed = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    ::SetBkMode(draw.hDC, TRANSPARENT);
    ::SetTextColor(draw.hDC, ::GetSysColor(grayed     ? COLOR_GRAYTEXT
                                           : selected ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_MENUTEXT));
    const SelectedObject selectedFont(draw.hDC, MenuFontForDpi(dpi, item.Default));
    RECT text = draw.rcItem;
    text.left += ScaleForDpi((menu_.Images != nullptr ? menu_.Images->Width() : 16) + 15, dpi);
    ::DrawTextA(draw.hDC, item.Caption().c_str(), static_cast<int>(item.Caption().size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }

  TPopupMenu& menu_;
  // The system menus of the open popup: the root's and each submenu's.
  std::map<const TMenuItem*, HMENU> handles_;
};

}  // namespace

std::unique_ptr<IMenuPeer> Win32PeerFactory::CreateMenuPeer(TPopupMenu& menu) {
  return std::make_unique<Win32MenuPeer>(menu);
}

}  // namespace corvelle::win32
