// The page control and its pages. The page control is a window of our own
// holding the system's tab control; the pages are plain child windows over
// the tab's display area, of which it shows the chosen one.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <map>
#include <string_view>

#include "framework/page_control.h"
#include "framework/win32/peer_base.h"
#include "platform/win32/dpi.h"

namespace corvelle::win32 {
namespace {

class PageControlPeer;

class TabSheetPeer final : public OwnWindowPeer {
 public:
  TabSheetPeer(TTabSheet& page, PageControlPeer* pages);
  ~TabSheetPeer() override;
  // The page control's peer is going first.
  void ForgetPages() { pages_ = nullptr; }

 protected:
  void Changed(TChange what) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
      if (HBRUSH brush = PageControlColors(hwnd(), reinterpret_cast<HDC>(wParam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
    }
    return OwnWindowPeer::OnMessage(message, wParam, lParam);
  }

 private:
  PageControlPeer* pages_;
};

class PageControlPeer final : public OwnWindowPeer {
 public:
  explicit PageControlPeer(TPageControl& control) : OwnWindowPeer(control), pages_(control) {
    // Tab moves through the controls of the pages, the tab strip first
    // (its arrow keys change the page).
    CreateOwn({.className = "CorvellePageControl",
               .exStyle = WS_EX_CONTROLPARENT,
               .style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                        (control.Visible() ? WS_VISIBLE : 0u),
               .parent = ParentWindow()});
    tab_ = ::CreateWindowExA(0, WC_TABCONTROLA, "",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0,
                             hwnd(), nullptr, ThisModule(), nullptr);
    ::SendMessageA(tab_, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFontFor(tab_)), FALSE);
    PeerBase::ApplyAll();
  }
  // Pages made before their page control outlive its peer.
  ~PageControlPeer() override;

  void AddPage(TTabSheet& page, HWND window) {
    windows_[&page] = window;
    Refresh();
  }
  void RemovePage(TTabSheet& page) {
    windows_.erase(&page);
    Refresh();
  }
  void Refresh() {
    const Mirroring mirroring(*this);
    ::SendMessageA(tab_, TCM_DELETEALLITEMS, 0, 0);
    int index = 0;
    for (TTabSheet* page : pages_.Pages()) {
      std::string caption = page->Caption();
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      ::SendMessageA(tab_, TCM_INSERTITEMA, static_cast<WPARAM>(index++),
                     reinterpret_cast<LPARAM>(&item));
    }
    Layout();
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::ActivePage) Layout();
  }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE) {
      Layout();
      return 0;
    }
    const NMHDR* record = message == WM_NOTIFY ? NotifyRecord(lParam) : nullptr;
    if (record != nullptr && record->hwndFrom == tab_) {
      if (record->code == static_cast<UINT>(TCN_SELCHANGE)) {
        const auto index = static_cast<int>(::SendMessageA(tab_, TCM_GETCURSEL, 0, 0));
        pages_.Guarded([&] { pages_.SetActivePageIndex(index); });
      }
      return 0;
    }
    return OwnWindowPeer::OnMessage(message, wParam, lParam);
  }

 private:
  void Layout() {
    RECT area{};
    ::GetClientRect(hwnd(), &area);
    ::MoveWindow(tab_, 0, 0, area.right, area.bottom, TRUE);
    ::SendMessageA(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    ::SendMessageA(tab_, TCM_SETCURSEL, static_cast<WPARAM>(pages_.ActivePageIndex()), 0);
    for (const auto& [page, window] : windows_) {
      ::MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   TRUE);
      ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ::ShowWindow(window, page == pages_.ActivePage() && page->Visible() ? SW_SHOWNA : SW_HIDE);
    }
  }

  TPageControl& pages_;
  HWND tab_ = nullptr;  // a child of our window: destroyed with it
  // Borrowed: each page's window belongs to the page's peer, which leaves
  // this map when it goes.
  std::map<TTabSheet*, HWND> windows_;
};

TabSheetPeer::TabSheetPeer(TTabSheet& page, PageControlPeer* pages)
    : OwnWindowPeer(page), pages_(pages) {
  CreateOwn({.className = kPageClass,
             .exStyle = WS_EX_CONTROLPARENT,
             .style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
             .parent = ParentWindow()});
  if (pages_ != nullptr) pages_->AddPage(page, hwnd());
}

PageControlPeer::~PageControlPeer() {
  // Every page in the map has its live peer: a page's peer leaves the map
  // when it goes.
  for (const auto& [page, window] : windows_) {
    if (auto* peer = dynamic_cast<TabSheetPeer*>(page->Peer())) peer->ForgetPages();
  }
}

TabSheetPeer::~TabSheetPeer() {
  if (pages_ != nullptr) pages_->RemovePage(static_cast<TTabSheet&>(control_));
}

void TabSheetPeer::Changed(TChange what) {
  // The page control shows and names its pages.
  if (what == TChange::Visible || what == TChange::Bounds) {
    if (pages_ != nullptr) pages_->Refresh();
    return;
  }
  OwnWindowPeer::Changed(what);
  if (what == TChange::Caption && pages_ != nullptr) pages_->Refresh();
}

}  // namespace

HBRUSH PageControlColors(HWND parent, HDC dc) {
  for (HWND window = parent; window != nullptr; window = ::GetParent(window)) {
    char className[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (std::string_view(className) == kPageClass) {
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return ::GetSysColorBrush(COLOR_WINDOW);
    }
    if ((::GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return nullptr;
}

std::unique_ptr<IControlPeer> MakePageControlPeer(TPageControl& pages) {
  return std::make_unique<PageControlPeer>(pages);
}

std::unique_ptr<IControlPeer> MakeTabSheetPeer(TTabSheet& page) {
  IControlPeer* parent = page.Parent() != nullptr ? page.Parent()->Peer() : nullptr;
  return std::make_unique<TabSheetPeer>(page, dynamic_cast<PageControlPeer*>(parent));
}

}  // namespace corvelle::win32
