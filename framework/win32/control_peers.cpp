// Peers of the framework's controls: the form and the pages are windows of
// our own; every other control is the system's control of its kind,
// subclassed so that keys and the notifications of its own children come
// back to the core.

#include "platform/win32/win32_api.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/value_controls.h"
#include "framework/win32/win32_peers.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/window_base.h"

namespace corvelle::win32 {
namespace {

// The window property that holds a window's PeerBase pointer; PeerBase::Of accepts it only when
// LivePeers has that pointer.
constexpr const char* kPeerProperty = "CorvellePeer";

// The keys are read as they stand when the message is handled; a negative GetKeyState means the
// key is down.
TShiftState CurrentShiftState() {
  TShiftState shift;
  if (::GetKeyState(vk::VK_SHIFT) < 0) shift.Include(TShiftStateElement::ssShift);
  if (::GetKeyState(vk::VK_CONTROL) < 0) shift.Include(TShiftStateElement::ssCtrl);
  if (::GetKeyState(vk::VK_MENU) < 0) shift.Include(TShiftStateElement::ssAlt);
  return shift;
}

// The walk starts at the control itself, so a form returns itself; a control not on a form gives
// null.
TForm* FormOf(TControl& control) {
  for (TControl* c = &control; c != nullptr; c = c->Parent()) {
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  }
  return nullptr;
}

std::string WindowText(HWND window) {
  // The buffer holds the text plus its terminator, and is then cut to the count actually copied,
  // so an empty window or a failed read gives "".
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class PeerBase;

// Shows `hint` as the tooltip of `window` (none when empty), through the
// tooltip window of the form that contains `control`.
void ShowHint(TControl& control, HWND window, const std::string& hint);

// The peers alive in this process. A window property names a window's peer,
// but any program can send us a notification naming any window, so a
// property's value is trusted only when it is one of these.
std::set<const PeerBase*>& LivePeers() {
  static std::set<const PeerBase*> peers;
  return peers;
}

// What every peer shares: its control, its window, and the state that all
// controls have.
class PeerBase : public IControlPeer {
 public:
  // Each peer is in LivePeers for exactly as long as it exists, so Of rejects a property left by a
  // dead peer.
  explicit PeerBase(TControl& control) : control_(control) { LivePeers().insert(this); }
  ~PeerBase() override {
    LivePeers().erase(this);
    if (hwnd_ != nullptr) ::RemovePropA(hwnd_, kPeerProperty);
  }

  TControl& Control() const { return control_; }
  WindowHandle Handle() const override { return FromHwnd(hwnd_); }
  // The window in which the control's children are made.
  virtual HWND ClientWindow() const { return hwnd_; }

  // Nothing happens without a window. Each write runs under Mirroring, so notifications the window
  // sends back during it are not taken for user input; changes not listed here go to ChangedOwn.
  void Changed(TChange what) override {
    if (hwnd_ == nullptr) return;
    const Mirroring mirroring(*this);
    switch (what) {
      case TChange::Caption: ::SetWindowTextA(hwnd_, control_.Caption().c_str()); break;
      // SW_SHOWNA shows the control without activating it.
      case TChange::Visible: ::ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE); break;
      case TChange::Enabled: ::EnableWindow(hwnd_, control_.Enabled()); break;
      case TChange::Hint: ShowHint(control_, hwnd_, control_.Hint()); break;
      case TChange::Bounds:
        ::MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height(),
                     TRUE);
        break;
      default: ChangedOwn(what); break;
    }
  }

  // A notification of the window to its parent (WM_COMMAND, WM_NOTIFY,
  // WM_HSCROLL, WM_VSCROLL): user input.
  virtual void OnNotify(UINT message, WPARAM wParam, LPARAM lParam) {
    (void)message, (void)wParam, (void)lParam;
  }
  virtual void AfterKeyUp(UINT message, WPARAM key) {
    // Only the low 16 bits of the key are passed on, together with the shift state at the time of
    // the key-up.
    std::uint16_t code = static_cast<std::uint16_t>(key);
    control_.KeyUp(message, code, CurrentShiftState());
  }

  static PeerBase* Of(HWND window) {
    if (window == nullptr) return nullptr;
    auto* peer = static_cast<PeerBase*>(::GetPropA(window, kPeerProperty));
    // The pointer is checked against LivePeers before it is dereferenced, and the peer must own
    // this exact window, so a reused handle or a forged property gives null.
    if (LivePeers().count(peer) == 0 || peer->hwnd_ != window) return nullptr;
    return peer;
  }

 protected:
  // Marks the state being written into the window, so that the window's
  // echo of it is not taken for the user's input.
  class Mirroring {
   public:
    // The previous flag is saved and restored on exit, so a nested Mirroring does not clear the
    // flag while an outer one is still writing.
    explicit Mirroring(PeerBase& peer) : peer_(peer), outer_(peer.mirroring_) {
      peer_.mirroring_ = true;
    }
    ~Mirroring() { peer_.mirroring_ = outer_; }

   private:
    PeerBase& peer_;
    bool outer_;
  };

  // Of finds the peer only after this, so messages a window sends before Attach reach no peer.
  void Attach(HWND window) {
    hwnd_ = window;
    ::SetPropA(hwnd_, kPeerProperty, this);
  }
  virtual void ChangedOwn(TChange what) { (void)what; }
  // Writes the whole state into a new window.
  virtual void ApplyAll() {
    Changed(TChange::Caption);
    Changed(TChange::Enabled);
    // Bounds are written only for a control with a size, so a 0x0 control keeps the place its
    // window was created at.
    if (control_.Width() > 0 || control_.Height() > 0) Changed(TChange::Bounds);
  }
  HWND ParentWindow() const {
    // Null when the control has no parent or the parent's peer is not found.
    auto* parent = control_.Parent() != nullptr ? Of(ToHwnd(control_.Parent()->Handle())) : nullptr;
    return parent != nullptr ? parent->ClientWindow() : nullptr;
  }
  bool Mirroring_() const { return mirroring_; }

  TControl& control_;
  HWND hwnd_ = nullptr;

 private:
  bool mirroring_ = false;
};

// WM_NOTIFY carries a pointer into its sender's memory. Our controls send
// it from this thread; one that another thread or program sends, or anyone
// posts, may point anywhere, so the record is read only where this process
// can read it. None when it cannot be.
const NMHDR* NotifyRecord(LPARAM lParam) {
  // A message sent from another thread or process is refused outright, since its pointer belongs
  // to the sender.
  if (lParam == 0 || ::InSendMessage()) return nullptr;
  const auto* record = reinterpret_cast<const NMHDR*>(lParam);
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(record, &region, sizeof region) == 0) return nullptr;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // The whole record must lie in one committed, readable, non-guard region: a record starting 8
  // bytes before the region's end is refused, since an NMHDR is larger than that.
  const auto end = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  if (region.State != MEM_COMMIT || (region.Protect & kReadable) == 0 ||
      (region.Protect & PAGE_GUARD) != 0 ||
      reinterpret_cast<std::uintptr_t>(record) + sizeof(NMHDR) > end) {
    return nullptr;
  }
  return record;
}

// User input that a window reports to its parent goes to the peer of the
// window that reported it.
bool RouteNotification(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND from = nullptr;
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    // These messages carry the sender's handle in lParam.
    case WM_VSCROLL: from = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY: {
      const NMHDR* record = NotifyRecord(lParam);
      // An unreadable record is reported as handled, so the message goes to no default processing
      // that would read it.
      if (record == nullptr) return true;  // taken, and dropped
      from = record->hwndFrom;
      break;
    }
    // Any other message is left to the caller.
    default: return false;
  }
  PeerBase* peer = PeerBase::Of(from);
  // A sender without a live peer, such as a menu's WM_COMMAND with no handle, is left to the
  // caller.
  if (peer == nullptr) return false;
  // OnNotify runs inside the control's Guarded.
  peer->Control().Guarded([&] { peer->OnNotify(message, wParam, lParam); });
  return true;
}

// A key typed in `control`'s window: the form's shortcuts and preview come
// first. True when the key was taken.
bool DispatchKeyDown(TControl& control, WPARAM wParam) {
  TForm* form = FormOf(control);
  if (form == nullptr) return false;
  auto key = static_cast<std::uint16_t>(wParam);
  form->Guarded([&] { form->DispatchKeyDown(control, key, CurrentShiftState()); });
  // The form sets `key` to 0 when it takes the key, so a nonzero key goes on to the window;
  // without a form nothing is taken.
  return key == 0;
}

// ---- Windows of our own: the form and the pages ----

class OwnWindowPeer : public WindowBase, public PeerBase {
 public:
  explicit OwnWindowPeer(TControl& control) : PeerBase(control) {}
  // The property goes and hwnd_ is cleared before Destroy, so messages during destruction find no
  // peer and PeerBase's destructor does not touch the window.
  ~OwnWindowPeer() override {
    ::RemovePropA(hwnd(), kPeerProperty);
    hwnd_ = nullptr;
    Destroy();
  }

 protected:
  void CreateOwn(const CreateParams& params) {
    Create(params);
    // The property is set only after Create returns, so messages during creation reach no peer.
    Attach(hwnd());
    ::SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
  }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Notifications from children with live peers are consumed here; everything else gets default
    // processing.
    if (RouteNotification(message, wParam, lParam)) return 0;
    return Default(message, wParam, lParam);
  }
};

class FormPeer final : public OwnWindowPeer {
 public:
  void Changed(TChange what) override {
    if (what == TChange::Visible) {
      ::ShowWindow(hwnd(), form_.Visible() ? SW_SHOW : SW_HIDE);
      return;
    }
    OwnWindowPeer::Changed(what);
  }

  explicit FormPeer(TForm& form) : OwnWindowPeer(form), form_(form) {
    // A size is given only when both width and height are positive: a 400x0 form gets
    // CW_USEDEFAULT for all four values.
    const bool sized = form.Width() > 0 && form.Height() > 0;
    const DWORD style =
        form.MaximizeBox ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX);
    CreateOwn({.className = "CorvelleForm",
               .title = form.Caption().c_str(),
               .style = style,
               .x = sized ? form.Left() : CW_USEDEFAULT,
               .y = sized ? form.Top() : CW_USEDEFAULT,
               .width = sized ? form.Width() : CW_USEDEFAULT,
               .height = sized ? form.Height() : CW_USEDEFAULT});
    if (form.Icon != 0) {
      ::SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ToHicon(form.Icon)));
      ::SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ToHicon(form.Icon)));
    }
    // Stay-on-top is applied after creation; the caption was already given as the window's title.
    ChangedOwn(TChange::Style);
    Changed(TChange::Enabled);
    // WS_OVERLAPPEDWINDOW lacks WS_VISIBLE, so a hidden form stays hidden until it is shown.
    if (form.Visible()) Changed(TChange::Visible);
  }
  ~FormPeer() override { ::DestroyWindow(tooltip_); }

  void SetToolHint(HWND tool, const std::string& hint) {
    // The tooltip window is made on the first non-empty hint; an empty hint with no tooltip needs
    // nothing.
    if (tooltip_ == nullptr) {
      if (hint.empty()) return;
      tooltip_ =
          ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, ThisModule(), nullptr);
    }
    // A copy, because lpszText takes a non-const pointer.
    std::string text = hint;
    TTTOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text.data();
    ::SendMessageA(tooltip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    if (!hint.empty()) ::SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what != TChange::Style) return;
    ::SetWindowPos(hwnd(), form_.StayOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    std::optional<LResult> result;
    // The framework's handling follows an error of the form's own.
    form_.Guarded([&] { result = form_.WndProc(message, wParam, lParam); });
    if (result) return *result;
    switch (message) {
      case WM_CLOSE:
        form_.Guarded([&] {
          TApplication* application = form_.Application();
          // Closing the main form ends the application; any other form is only hidden, and its
          // window and peer stay.
          if (application != nullptr && application->MainForm() == &form_) {
            application->Terminate();
          } else {
            form_.Hide();
          }
        });
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Keys the form does not take fall through to default processing.
        if (DispatchKeyDown(form_, wParam)) return 0;
        break;
      default: break;
    }
    return OwnWindowPeer::OnMessage(message, wParam, lParam);
  }

 private:
  TForm& form_;
  HWND tooltip_ = nullptr;  // owned by the form's window, destroyed before it
};

void ShowHint(TControl& control, HWND window, const std::string& hint) {
  TForm* form = FormOf(control);
  // The form itself and controls not on a form get no tooltip.
  if (form == nullptr || form == &control) return;
  if (auto* peer = dynamic_cast<FormPeer*>(form->Peer())) peer->SetToolHint(window, hint);
}

class PageControlPeer;

// A page: a plain child window that its page control shows when chosen.
class TabSheetPeer final : public OwnWindowPeer {
 public:
  TabSheetPeer(TTabSheet& page, PageControlPeer* pages);
  ~TabSheetPeer() override;
  // The page control's peer is going first.
  void ForgetPages() { pages_ = nullptr; }

 protected:
  void Changed(TChange what) override;

 private:
  // Null when the page's parent is not a page control, or after that page control's peer has gone.
  PageControlPeer* pages_;
};

// The page control: a window of our own holding the system's tab control,
// with the pages as its children over the tab's display area.
class PageControlPeer final : public OwnWindowPeer {
 public:
  // The tab control is created as a child of this window once CreateOwn has made it.
  explicit PageControlPeer(TPageControl& control) : OwnWindowPeer(control), pages_(control) {
    CreateOwn({.className = "CorvellePageControl",
               .style = WS_CHILD | WS_CLIPCHILDREN | (control.Visible() ? WS_VISIBLE : 0u),
               .parent = ParentWindow()});
    tab_ = ::CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                             0, 0, hwnd(), nullptr, ThisModule(), nullptr);
    ::SendMessageA(tab_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
    // The base's ApplyAll writes the caption, enabled state and bounds.
    PeerBase::ApplyAll();
  }
  // Pages made before their page control outlive its peer.
  ~PageControlPeer() override;

  void AddPage(TTabSheet& page, HWND window) {
    // windows_ only tracks which windows Layout places; the tabs come from the core's page list.
    windows_[&page] = window;
    Refresh();
  }
  void RemovePage(TTabSheet& page) {
    windows_.erase(&page);
    Refresh();
  }
  // Every tab is rebuilt from Pages() in order, so tab index i is page index i, as TCN_SELCHANGE
  // relies on.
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
    // A new active page is laid out, which selects its tab and shows only that page.
    if (what == TChange::ActivePage) Layout();
  }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE) {
      Layout();
      return 0;
    }
    const NMHDR* record = message == WM_NOTIFY ? NotifyRecord(lParam) : nullptr;
    // Only notifications from this page control's own tab control are handled here; other tab
    // notifications are swallowed.
    if (record != nullptr && record->hwndFrom == tab_) {
      if (record->code == static_cast<UINT>(TCN_SELCHANGE)) {
        const auto index = static_cast<int>(::SendMessageA(tab_, TCM_GETCURSEL, 0, 0));
        // The core is told the tab the user picked.
        pages_.Guarded([&] { pages_.SetActivePageIndex(index); });
      }
      return 0;
    }
    return OwnWindowPeer::OnMessage(message, wParam, lParam);
  }

 private:
  // The tab control fills the client area, and TCM_ADJUSTRECT with FALSE shrinks the rectangle to
  // the display area below the tabs, which every page then fills.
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
  std::map<TTabSheet*, HWND> windows_;
};

TabSheetPeer::TabSheetPeer(TTabSheet& page, PageControlPeer* pages)
    : OwnWindowPeer(page), pages_(pages) {
  CreateOwn({.className = "CorvellePage",
             .style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
             .parent = ParentWindow()});
  // Without a page control, the page is not registered and shows no tab.
  if (pages_ != nullptr) pages_->AddPage(page, hwnd());
}

// Each page is told to forget this peer, so its later destructor does not call into it.
PageControlPeer::~PageControlPeer() {
  // Every page in the map has its live peer: a page's peer leaves the map
  // when it goes.
  for (const auto& [page, window] : windows_) {
    if (auto* peer = dynamic_cast<TabSheetPeer*>(page->Peer())) peer->ForgetPages();
  }
}

TabSheetPeer::~TabSheetPeer() {
  // Removing the page also refreshes the tabs.
  if (pages_ != nullptr) pages_->RemovePage(static_cast<TTabSheet&>(control_));
}

void TabSheetPeer::Changed(TChange what) {
  // The page control shows and names its pages.
  if (what == TChange::Visible || what == TChange::Bounds) {
    if (pages_ != nullptr) pages_->Refresh();
    return;
  }
  OwnWindowPeer::Changed(what);
  // A caption change also renames the page's tab.
  if (what == TChange::Caption && pages_ != nullptr) pages_->Refresh();
}

// ---- The system's controls ----

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Wraps a system control subclassed with SubclassProc; original_ is the procedure it chains to.
class SystemPeer : public PeerBase {
 public:
  explicit SystemPeer(TControl& control) : PeerBase(control) {}
  ~SystemPeer() override {
    if (hwnd_ == nullptr) return;
    HWND window = hwnd_;
    // The form's tooltip subclasses the control for its hint; the tool goes
    // first, or that record would outlive the window.
    if (auto* form = dynamic_cast<FormPeer*>(PeerBase::Of(::GetAncestor(window, GA_ROOT)))) {
      form->SetToolHint(window, "");
    }
    ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    ::RemovePropA(window, kPeerProperty);
    hwnd_ = nullptr;
    ::DestroyWindow(window);
  }
  WNDPROC Original() const { return original_; }
  // The parent's destruction took the window with it: the peer lets go of
  // the handle, which the system may soon give to another window.
  void WindowDestroyed() {
    ::SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    ::RemovePropA(hwnd_, kPeerProperty);
    // With hwnd_ null, the destructor skips the window.
    hwnd_ = nullptr;
  }

 protected:
  void CreateSystem(const char* className, DWORD style, DWORD exStyle = 0) {
    // The window is created at the control's bounds, visible only if the control is.
    HWND window =
        ::CreateWindowExA(exStyle, className, control_.Caption().c_str(),
                          WS_CHILD | WS_TABSTOP | style | (control_.Visible() ? WS_VISIBLE : 0u),
                          control_.Left(), control_.Top(), control_.Width(), control_.Height(),
                          ParentWindow(), nullptr, ThisModule(), nullptr);
    if (window == nullptr) {
      // Throwing ends the peer's construction, so no peer exists without its window.
      throw std::runtime_error(std::string("Cannot create a control of class ") + className);
    }
    // Attach comes before the subclassing, so SubclassProc finds the peer from its first message.
    Attach(window);
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
    // A tooltip record is added only for a control that has a hint.
    if (!control_.Hint().empty()) Changed(TChange::Hint);
  }

 private:
  WNDPROC original_ = nullptr;
};

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* peer = dynamic_cast<SystemPeer*>(PeerBase::Of(window));
  // A window without a live SystemPeer gets default processing.
  if (peer == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  // Read up front, so the original procedure can still be called if the handling below ends the
  // peer.
  const WNDPROC original = peer->Original();
  // A group box passes on the notifications of the controls inside it.
  if (RouteNotification(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_NCDESTROY:
      // WM_NCDESTROY is the window's last message: the peer unhooks and forgets the handle before
      // the original procedure sees it.
      peer->WindowDestroyed();
      return ::CallWindowProcA(original, window, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys the form does not take go on to the original procedure.
      if (DispatchKeyDown(peer->Control(), wParam)) return 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const LRESULT result = ::CallWindowProcA(original, window, message, wParam, lParam);
      // The key's own handling may have freed the control; look it up again.
      if (PeerBase* after = PeerBase::Of(window)) {
        after->Control().Guarded([&] { after->AfterKeyUp(message, wParam); });
      }
      return result;
    }
    default: break;
  }
  return ::CallWindowProcA(original, window, message, wParam, lParam);
}

class LabelPeer final : public SystemPeer {
 public:
  explicit LabelPeer(TControl& label) : SystemPeer(label) {
    // SS_NOTIFY makes the static control report clicks as STN_CLICKED.
    CreateSystem("STATIC", SS_LEFT | SS_NOTIFY);
    ApplyAll();
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) control_.Click();
  }
};

class ButtonPeer final : public SystemPeer {
 public:
  // The style chooses a push button or a group box.
  ButtonPeer(TControl& button, DWORD style) : SystemPeer(button) {
    CreateSystem("BUTTON", style);
    ApplyAll();
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) control_.Click();
  }
};

class CheckBoxPeer final : public SystemPeer {
 public:
  explicit CheckBoxPeer(TCheckBox& box) : SystemPeer(box), box_(box) {
    CreateSystem("BUTTON", BS_AUTOCHECKBOX);
    ApplyAll();
    // ApplyAll writes only the common state; the check state is written after it.
    Changed(TChange::Checked);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || Mirroring_()) return;
    // BS_AUTOCHECKBOX toggles itself, so the new state is read back from the window.
    box_.SetChecked(::SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what != TChange::Checked) return;
    ::SendMessageA(hwnd_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  TCheckBox& box_;
};

class SpeedButtonPeer final : public SystemPeer {
 public:
  explicit SpeedButtonPeer(TSpeedButton& button) : SystemPeer(button), button_(button) {
    // With a GroupIndex the button latches as a push-like check box; without one it is a plain
    // push button.
    CreateSystem("BUTTON",
                 button.GroupIndex() != 0 ? BS_AUTOCHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON);
    ApplyAll();
    Changed(TChange::Down);
    Changed(TChange::Glyph);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !Mirroring_()) {
      // A click reaches the core through UserClick; clicks from the peer's own writes are skipped.
      button_.UserClick();
    }
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Down) {
      ::SendMessageA(hwnd_, BM_SETCHECK, button_.Down() ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (what == TChange::Glyph) {
      const TImageList* images = button_.Images();
      const int index = button_.GlyphIndex();
      // A missing image list or an index out of range leaves the image as it is.
      if (images == nullptr || index < 0 || static_cast<std::size_t>(index) >= images->Count()) {
        return;
      }
      ::SendMessageA(hwnd_, BM_SETIMAGE, IMAGE_BITMAP,
                     static_cast<LPARAM>(images->Image(static_cast<std::size_t>(index))));
    }
  }

 private:
  TSpeedButton& button_;
};

class ComboBoxPeer final : public SystemPeer {
 public:
  explicit ComboBoxPeer(TComboBox& box) : SystemPeer(box), box_(box) {
    // A drop-down list: the user can only pick one of the items.
    CreateSystem("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL);
    ApplyAll();
    Changed(TChange::Items);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE || Mirroring_()) return;
    // The index is read back from the list the user just changed.
    box_.SetItemIndex(static_cast<int>(::SendMessageA(hwnd_, CB_GETCURSEL, 0, 0)));
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Items) {
      ::SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
      for (std::size_t i = 0; i < box_.Items().Count(); ++i) {
        ::SendMessageA(hwnd_, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(box_.Items().Strings(i).c_str()));
      }
    }
    if (what == TChange::Items || what == TChange::ItemIndex) {
      ::SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(box_.ItemIndex()), 0);
    }
  }
  void Changed(TChange what) override {
    if (what != TChange::Bounds) {
      PeerBase::Changed(what);
      return;
    }
    // The window's height includes its dropped-down list.
    ::MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height() + 200,
                 TRUE);
  }
  void ApplyAll() override {
    PeerBase::ApplyAll();
    // Bounds are written even for a 0x0 combo, which the base's ApplyAll would skip.
    Changed(TChange::Bounds);
  }

 private:
  TComboBox& box_;
};

class TrackBarPeer final : public SystemPeer {
 public:
  explicit TrackBarPeer(TTrackBar& bar) : SystemPeer(bar), bar_(bar) {
    // A horizontal track bar with tick marks at the frequency the core sets.
    CreateSystem(TRACKBAR_CLASSA, TBS_HORZ | TBS_AUTOTICKS);
    ApplyAll();
    Changed(TChange::Range);
  }
  void OnNotify(UINT message, WPARAM, LPARAM) override {
    // Every WM_HSCROLL from the bar, each step of a drag included, copies the bar's position into
    // the core.
    if (message != WM_HSCROLL || Mirroring_()) return;
    bar_.SetPosition(static_cast<int>(::SendMessageA(hwnd_, TBM_GETPOS, 0, 0)));
  }

 protected:
  void ChangedOwn(TChange what) override {
    // The range is set without redrawing; TBM_SETPOS below redraws once.
    if (what == TChange::Range) {
      ::SendMessageA(hwnd_, TBM_SETRANGEMIN, FALSE, bar_.Min());
      ::SendMessageA(hwnd_, TBM_SETRANGEMAX, FALSE, bar_.Max());
      ::SendMessageA(hwnd_, TBM_SETTICFREQ, static_cast<WPARAM>(bar_.Frequency()), 0);
    }
    // The position is written again after a range change, so the core's position is shown against
    // the new range.
    if (what == TChange::Range || what == TChange::Position) {
      ::SendMessageA(hwnd_, TBM_SETPOS, TRUE, bar_.Position());
    }
  }

 private:
  TTrackBar& bar_;
};

class HotKeyPeer final : public SystemPeer {
 public:
  explicit HotKeyPeer(THotKey& edit) : SystemPeer(edit), edit_(edit) {
    // A bordered hot key control; its caption is not used.
    CreateSystem(HOTKEY_CLASSA, WS_BORDER, WS_EX_CLIENTEDGE);
    ApplyAll();
    Changed(TChange::Rules);
    Changed(TChange::HotKey);
  }
  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && !Mirroring_()) Sync();
  }
  void AfterKeyUp(UINT message, WPARAM key) override {
    // What the edit shows now is the combination the owner is told about.
    Sync();
    PeerBase::AfterKeyUp(message, key);
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Rules) {
      ::SendMessageA(hwnd_, HKM_SETRULES, edit_.InvalidKeys().Bits(),
                     MAKELPARAM(edit_.Modifiers().Bits(), 0));
    } else if (what == TChange::HotKey) {
      ::SendMessageA(hwnd_, HKM_SETHOTKEY, HotKeyWordFromShortCut(edit_.HotKey()), 0);
    }
  }
  // The caption is skipped, and bounds are written even for a 0x0 control.
  void ApplyAll() override {
    Changed(TChange::Enabled);
    Changed(TChange::Bounds);
  }

 private:
  void Sync() {
    const auto word = static_cast<std::uint16_t>(::SendMessageA(hwnd_, HKM_GETHOTKEY, 0, 0));
    // Held while the core is written, so an EN_CHANGE that a resulting write into the control
    // raises is not read back again.
    const Mirroring mirroring(*this);
    edit_.SetHotKey(ShortCutFromHotKeyWord(word));
  }

  THotKey& edit_;
};

class SpinEditPeer final : public SystemPeer {
 public:
  explicit SpinEditPeer(TSpinEdit& edit) : SystemPeer(edit), edit_(edit) {
    CreateSystem("EDIT", ES_AUTOHSCROLL | WS_BORDER, WS_EX_CLIENTEDGE);
    // The arrows are a sibling in the parent window, not a child of the edit; UDS_ALIGNRIGHT
    // places them at the edit's right edge.
    upDown_ = ::CreateWindowExA(0, UPDOWN_CLASSA, "",
                                WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                    UDS_NOTHOUSANDS | (edit.Visible() ? WS_VISIBLE : 0u),
                                0, 0, 0, 0, ParentWindow(), nullptr, ThisModule(), nullptr);
    ::SendMessageA(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    // ApplyAll does nothing here; this state is written explicitly, and the text comes from the
    // value rather than the caption.
    Changed(TChange::Enabled);
    Changed(TChange::Range);
    Changed(TChange::Value);
  }
  // The arrows are a sibling, so they are not destroyed with the edit.
  ~SpinEditPeer() override { ::DestroyWindow(upDown_); }

  void Changed(TChange what) override {
    PeerBase::Changed(what);
    if (what == TChange::Bounds) {
      // The arrows re-align to the moved edit.
      ::SendMessageA(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    } else if (what == TChange::Visible) {
      ::ShowWindow(upDown_, edit_.Visible() ? SW_SHOWNA : SW_HIDE);
    } else if (what == TChange::Enabled) {
      ::EnableWindow(upDown_, edit_.Enabled());
    }
  }

  void OnNotify(UINT message, WPARAM wParam, LPARAM) override {
    if (message != WM_COMMAND || Mirroring_()) return;
    const WORD code = HIWORD(wParam);
    // While typing, only numbers in range count; leaving the edit settles it.
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return;
    const std::string text = WindowText(hwnd_);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A number only when strtol consumes the whole text: "12x" and "" are not numbers.
    const bool number = !text.empty() && end != nullptr && *end == '\0';
    const bool inRange = number && value >= edit_.MinValue() && value <= edit_.MaxValue();
    // With range 0..100, typing "25" sets 25 at once, while "250" is ignored until the edit loses
    // focus.
    if (code == EN_CHANGE && inRange) edit_.SetValue(static_cast<int>(value));
    if (code == EN_KILLFOCUS) {
      // On leaving the edit, any number is passed on, clamped to int; the core's value is then
      // written back, so "abc" is replaced with the current value.
      if (number) edit_.SetValue(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
      Changed(TChange::Value);
    }
  }

 protected:
  void ChangedOwn(TChange what) override {
    if (what == TChange::Range) {
      ::SendMessageA(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(edit_.MinValue()),
                     edit_.MaxValue());
      // The step is at least 1: an increment of 0 or less gives 1.
      UDACCEL accel{0, static_cast<UINT>(std::max(1, edit_.Increment()))};
      ::SendMessageA(upDown_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    } else if (what == TChange::Value) {
      const std::string text = std::to_string(edit_.Value());
      // The text is rewritten only when it differs: a value of 7 replaces "007" but leaves "7"
      // alone.
      if (WindowText(hwnd_) != text) ::SetWindowTextA(hwnd_, text.c_str());
    }
  }
  // The constructor writes this peer's state itself.
  void ApplyAll() override {}

 private:
  TSpinEdit& edit_;
  HWND upDown_ = nullptr;
};

}  // namespace

Win32PeerFactory::Win32PeerFactory() {
  // Registers the common control classes the peers create.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS | ICC_BAR_CLASSES |
                                                     ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                     ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
}

// A base kind checked before one of its derived kinds would catch the derived controls as well.
std::unique_ptr<IControlPeer> Win32PeerFactory::CreatePeer(TControl& control) {
  // Most derived kinds first.
  if (auto* form = dynamic_cast<TForm*>(&control)) return std::make_unique<FormPeer>(*form);
  if (auto* page = dynamic_cast<TTabSheet*>(&control)) {
    // A page gets its page control's peer only when its parent already has a peer of that kind;
    // otherwise it gets none.
    IControlPeer* parent = control.Parent() != nullptr ? control.Parent()->Peer() : nullptr;
    return std::make_unique<TabSheetPeer>(*page, dynamic_cast<PageControlPeer*>(parent));
  }
  if (auto* pages = dynamic_cast<TPageControl*>(&control)) {
    return std::make_unique<PageControlPeer>(*pages);
  }
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<CheckBoxPeer>(*box);
  if (auto* speed = dynamic_cast<TSpeedButton*>(&control)) {
    return std::make_unique<SpeedButtonPeer>(*speed);
  }
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    return std::make_unique<ComboBoxPeer>(*combo);
  }
  if (auto* bar = dynamic_cast<TTrackBar*>(&control)) return std::make_unique<TrackBarPeer>(*bar);
  if (auto* hotKey = dynamic_cast<THotKey*>(&control)) {
    return std::make_unique<HotKeyPeer>(*hotKey);
  }
  if (auto* spin = dynamic_cast<TSpinEdit*>(&control)) {
    return std::make_unique<SpinEditPeer>(*spin);
  }
  if (dynamic_cast<TGroupBox*>(&control) != nullptr) {
    // A group box is the system's BUTTON with BS_GROUPBOX.
    return std::make_unique<ButtonPeer>(control, BS_GROUPBOX);
  }
  if (dynamic_cast<TButton*>(&control) != nullptr) {
    return std::make_unique<ButtonPeer>(control, BS_PUSHBUTTON);
  }
  // Labels and anything the factory does not know show as static text.
  return std::make_unique<LabelPeer>(control);
}

}  // namespace corvelle::win32
