// An IAccessible over an IAccessibleModel. Children are simple elements
// (numbered child IDs, no objects of their own), as a list view's items are;
// what the model leaves to the system (the control's own name, place and
// neighbours) comes from the system's standard object for the window.

#include "framework/win32/accessible_object.h"

#include "platform/win32/win32_api.h"

#include <oleacc.h>

#include <string>

#include "platform/win32/strings.h"

namespace corvelle::win32 {
namespace {

// The result of every IAccessible method once Disconnect has cleared model_, so a tool still
// holding the object gets an error instead of a read of a model that may be gone.
constexpr HRESULT kGone = RPC_E_DISCONNECTED;

// Maps the model's role onto the MSAA role constant; a role the switch does not list falls through
// to the client-area role.
long RoleNumber(TAccRole role) {
  switch (role) {
    case TAccRole::List: return ROLE_SYSTEM_LIST;
    case TAccRole::CheckButton: return ROLE_SYSTEM_CHECKBUTTON;
    case TAccRole::MenuPopup: return ROLE_SYSTEM_MENUPOPUP;
    case TAccRole::MenuItem: return ROLE_SYSTEM_MENUITEM;
    case TAccRole::Separator: return ROLE_SYSTEM_SEPARATOR;
    case TAccRole::Link: return ROLE_SYSTEM_LINK;
  }
  return ROLE_SYSTEM_CLIENT;
}

// Builds the MSAA state mask by OR-ing one system bit for each element the model's state contains;
// for example, Checked plus Focused gives STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSED, and an
// empty state gives 0.
long StateBits(TAccState state) {
  using A = TAccStateElement;
  long bits = 0;
  const struct {
    A element;
    long bit;
  } table[] = {
      {A::Checked, STATE_SYSTEM_CHECKED},         {A::Mixed, STATE_SYSTEM_MIXED},
      {A::Selected, STATE_SYSTEM_SELECTED},       {A::Focused, STATE_SYSTEM_FOCUSED},
      {A::Focusable, STATE_SYSTEM_FOCUSABLE},     {A::Selectable, STATE_SYSTEM_SELECTABLE},
      {A::Unavailable, STATE_SYSTEM_UNAVAILABLE}, {A::Offscreen, STATE_SYSTEM_OFFSCREEN},
      {A::Linked, STATE_SYSTEM_LINKED},
  };
  for (const auto& entry : table) {
    if (state.Contains(entry.element)) bits |= entry.bit;
  }
  return bits;
}

// Maps a model event onto the WinEvent number that NotifyAccessible raises; an unlisted event is
// reported as a state change.
DWORD EventNumber(TAccEvent event) {
  switch (event) {
    case TAccEvent::Focus: return EVENT_OBJECT_FOCUS;
    case TAccEvent::Selection: return EVENT_OBJECT_SELECTION;
    case TAccEvent::StateChange: return EVENT_OBJECT_STATECHANGE;
    case TAccEvent::NameChange: return EVENT_OBJECT_NAMECHANGE;
    case TAccEvent::Reorder: return EVENT_OBJECT_REORDER;
  }
  return EVENT_OBJECT_STATECHANGE;
}

// The model's text is in the system's code page.
BSTR ToBstr(const std::string& text) {
  // The BSTR takes its length from the wide text, not from a terminator; a null result from the
  // allocation is how callers detect out-of-memory.
  const std::wstring wide = Widen(text, CP_ACP);
  return ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Used for child IDs, and also for role numbers and state masks, all of which travel as VT_I4;
// VariantInit first clears any type left in the VARIANT.
void SetChild(VARIANT* variant, long child) {
  ::VariantInit(variant);
  variant->vt = VT_I4;
  variant->lVal = child;
}

// Every call ends here: the model's failures become a COM error, never an
// exception into the system.
template <typename Work>
HRESULT Guarded(Work&& work) {
  try {
    // The lambda's HRESULT passes through unchanged; only a thrown exception is turned into
    // E_FAIL.
    return work();
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

// The COM object handed to assistive tools. It starts with one reference, held by
// AccessibleServer, and each tool adds its own, so it can outlive the server; after Disconnect it
// answers kGone.
class AccessibleServer::Object final : public IAccessible {
 public:
  // The system's standard client object is created up front; when that fails, standard_ stays null
  // and each method that would defer to it returns S_FALSE instead.
  Object(IAccessibleModel& model, HWND window) : model_(&model), window_(window) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(::CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                              reinterpret_cast<void**>(&standard)))) {
      standard_ = standard;
    }
  }

  HWND Window() const { return window_; }
  // Clears the model first so that every later call returns kGone, drops the standard object, then
  // cuts off the proxies held by other processes; the server's own reference is released by its
  // caller afterwards.
  void Disconnect() {
    model_ = nullptr;
    if (standard_ != nullptr) {
      standard_->Release();
      standard_ = nullptr;
    }
    ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // All three IDs get the same pointer, since IAccessible derives from IDispatch, which derives
    // from IUnknown.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  // The object deletes itself when the last reference goes; the destructor is private, so no other
  // code can delete it.
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: assistive tools call the interface directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (model_ == nullptr) return kGone;
    // The parent lies outside the model, so it comes from the standard object.
    return standard_ != nullptr ? standard_->get_accParent(parent) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      *count = model_->ChildCount();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (model_ == nullptr) return kGone;
    // The ID is still checked, so a child number out of range gives E_INVALIDARG rather than
    // S_FALSE.
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      // The children are simple elements: the caller asks this object.
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      const std::string text = model_->Name(id);
      // Only the control itself, and only when the model gives it no name, falls back to the
      // standard object; a child with an empty name gets an empty BSTR.
      if (id == kAccSelf && text.empty()) {
        return standard_ != nullptr ? standard_->get_accName(child, name) : S_FALSE;
      }
      *name = ToBstr(text);
      return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    if (model_ == nullptr) return kGone;
    // The model supplies no value or description; only the child ID is validated.
    return ChildOf(child) < 0 ? E_INVALIDARG : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    if (model_ == nullptr) return kGone;
    return ChildOf(child) < 0 ? E_INVALIDARG : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    ::VariantInit(role);
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      SetChild(role, RoleNumber(model_->Role(id)));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    ::VariantInit(state);
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      long bits = StateBits(model_->State(id));
      // The control's own visibility and focus come from its window and are added to what the
      // model reports; children get only the model's bits.
      if (id == kAccSelf && !::IsWindowVisible(window_)) bits |= STATE_SYSTEM_INVISIBLE;
      if (id == kAccSelf && ::GetFocus() == window_) bits |= STATE_SYSTEM_FOCUSED;
      SetChild(state, bits);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (help == nullptr) return E_POINTER;
    *help = nullptr;
    return model_ == nullptr ? kGone : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return model_ == nullptr ? kGone : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (shortcut == nullptr) return E_POINTER;
    *shortcut = nullptr;
    if (model_ == nullptr) return kGone;
    // Only the control itself can have a shortcut, and it comes from the standard object; any
    // child, or an invalid ID, gives S_FALSE.
    if (ChildOf(child) == kAccSelf && standard_ != nullptr) {
      return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    ::VariantInit(focus);
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int child = model_->FocusedChild();
      // A focused child is reported by its ID; otherwise the control itself is reported only while
      // its window has keyboard focus, and an empty VARIANT gives S_FALSE.
      if (child != kAccSelf) {
        SetChild(focus, child);
      } else if (::GetFocus() == window_) {
        SetChild(focus, CHILDID_SELF);
      }
      return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    ::VariantInit(selection);
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int count = model_->ChildCount();
      // Children are scanned from 1 to count and the first one marked Selected is returned, so
      // with children 2 and 4 selected only 2 is reported; no selection gives S_FALSE.
      for (int child = 1; child <= count; ++child) {
        if (!model_->State(child).Contains(TAccStateElement::Selected)) continue;
        SetChild(selection, child);
        return S_OK;
      }
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      const std::string text = model_->DefaultAction(id);
      // An empty string means the element has no default action.
      if (text.empty()) return S_FALSE;
      *action = ToBstr(text);
      return *action != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      // Only IDs of at least 1, that is children, can be selected this way.
      if (id <= 0) return E_INVALIDARG;
      // Flags with neither take-focus nor take-selection are refused; with either one the model's
      // Select decides, and take-focus first moves keyboard focus to the window.
      if ((flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) == 0) return E_INVALIDARG;
      if ((flags & SELFLAG_TAKEFOCUS) != 0) ::SetFocus(window_);
      return model_->Select(id) ? S_OK : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    *left = *top = *width = *height = 0;
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      // The control's own rectangle comes from the standard object; a child the model cannot place
      // gives S_FALSE with all four values left at 0.
      if (id == kAccSelf) {
        return standard_ != nullptr ? standard_->accLocation(left, top, width, height, child)
                                    : S_FALSE;
      }
      const std::optional<TRect> rect = model_->Location(id);
      if (!rect) return S_FALSE;
      *left = rect->left;
      *top = rect->top;
      *width = rect->Width();
      *height = rect->Height();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    ::VariantInit(end);
    if (model_ == nullptr) return kGone;
    return Guarded([&]() -> HRESULT {
      const int from = ChildOf(start);
      if (from < 0) return E_INVALIDARG;
      const int count = model_->ChildCount();
      int to = -1;
      // From the control, first and last child come from the count (count 5 gives 1 and 5; count 0
      // gives S_FALSE), and every other direction goes to the standard object, which knows the
      // window's neighbours.
      if (from == kAccSelf) {
        if (direction == NAVDIR_FIRSTCHILD) to = count > 0 ? 1 : -1;
        if (direction == NAVDIR_LASTCHILD) to = count > 0 ? count : -1;
        if (to < 0 && direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD) {
          return standard_ != nullptr ? standard_->accNavigate(direction, start, end) : S_FALSE;
        }
      } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) {
        to = from < count ? from + 1 : -1;
      } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) {
        to = from > 1 ? from - 1 : -1;
      }
      if (to < 0) return S_FALSE;
      SetChild(end, to);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
    if (found == nullptr) return E_POINTER;
    ::VariantInit(found);
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      // The coordinates go to the model narrowed to int; a point on no child falls back to the
      // standard object.
      const int child = model_->ChildAt({static_cast<int>(x), static_cast<int>(y)});
      if (child != kAccSelf) {
        SetChild(found, child);
        return S_OK;
      }
      return standard_ != nullptr ? standard_->accHitTest(x, y, found) : S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (model_ == nullptr) return kGone;
    return Guarded([&] {
      const int id = ChildOf(child);
      if (id < 0) return E_INVALIDARG;
      // A model that performs no action yields DISP_E_MEMBERNOTFOUND rather than a generic
      // failure.
      return model_->DoDefaultAction(id) ? S_OK : DISP_E_MEMBERNOTFOUND;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~Object() {
    if (standard_ != nullptr) standard_->Release();
  }

  // The child a VARIANT names; -1 when it names none of this object's.
  int ChildOf(const VARIANT& child) const {
    // Only VT_I4 IDs are understood. CHILDID_SELF maps to kAccSelf, and children run from 1 to
    // ChildCount, so with 3 children both 4 and -2 give -1. It reads model_, so callers check
    // model_ first.
    if (child.vt != VT_I4) return -1;
    const long id = child.lVal;
    if (id == CHILDID_SELF) return kAccSelf;
    if (id < 0 || id > model_->ChildCount()) return -1;
    return static_cast<int>(id);
  }

  IAccessibleModel* model_;
  HWND window_;
  IAccessible* standard_ = nullptr;
  // Starts at 1 for the server's own reference, which Disconnect releases.
  long references_ = 1;
};

// Disconnecting here makes any object a tool still holds answer kGone once the model may be gone.
AccessibleServer::~AccessibleServer() { Disconnect(); }

// Object::Disconnect cuts the object off from the model, then Release drops the server's
// reference, which frees the object unless a tool still holds one.
void AccessibleServer::Disconnect() {
  if (object_ == nullptr) return;
  object_->Disconnect();
  object_->Release();
  object_ = nullptr;
}

LRESULT AccessibleServer::Answer(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only the client object is served; returning 0 leaves other object IDs to the window's default
  // processing.
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return 0;
  // COM is started on the window thread the first time a tool asks, so that
  // a session without one never loads it. The apartment lives as long as the
  // thread.
  static thread_local const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // RPC_E_CHANGED_MODE means the thread already runs COM in another apartment mode, which is still
  // enough to serve; any other failure leaves the request unanswered.
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) return 0;
  // One object per window: a request from another window disconnects the old object, whose holders
  // then get kGone, and a new one is made.
  if (object_ != nullptr && object_->Window() != window) Disconnect();
  if (object_ == nullptr) object_ = new Object(model_, window);
  const LRESULT result =
      ::LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(object_));
  // A negative result is a failure HRESULT; 0 sends the request on to default processing instead.
  return result > 0 ? result : 0;
}

void NotifyAccessible(HWND window, TAccEvent event, int child) {
  // With no window there is nothing to raise the event on; a child of kAccSelf is reported as
  // CHILDID_SELF.
  if (window == nullptr) return;
  ::NotifyWinEvent(EventNumber(event), window, OBJID_CLIENT,
                   child == kAccSelf ? CHILDID_SELF : static_cast<LONG>(child));
}

}  // namespace corvelle::win32
