#pragma once
// Popup menus: TMenuItem (a tree of items, each with a caption, tag, command
// identifier, default and separator state), TPopupMenu, and TPopupList, the
// application's list of popup menus with the hidden window to which every
// menu reports its choices.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/action.h"
#include "framework/component.h"
#include "framework/geometry.h"
#include "framework/image_list.h"
#include "framework/monitor_areas.h"
#include "framework/peer.h"
#include "platform/windows.h"

namespace corvelle {

class TMenuItem;

// Drawing on an owner-drawn item: the system's icon drawing, fills and text
// in the menu font. Colours are system colour indexes (COLOR_MENU and so on).
class IMenuCanvas {
 public:
  virtual ~IMenuCanvas() = default;
  // DrawIconEx of `icon` at (x, y), size x size, normal drawing.
  virtual void DrawIcon(IconHandle icon, int x, int y, int size) = 0;
  virtual void FillRect(const TRect& rect, int sysColor) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  // Transparent text, top-left at (x, y).
  virtual void TextOut(int x, int y, std::string_view text, int sysColor) = 0;
};

// What an owner-drawn item is drawn on: the device context as the system's
// handle, the item's rectangle, whether it is highlighted, and the canvas
// over that device context.
struct TMenuDrawContext {
  std::uint32_t dc = 0;
  TRect rect;
  bool selected = false;
  IMenuCanvas* canvas = nullptr;
};
using TMenuDrawHandler = std::function<void(TMenuItem& sender, const TMenuDrawContext& context)>;

class TMenuItem : public TComponent, private IActionClient {
 public:
  TMenuItem();
  ~TMenuItem() override;
  std::string_view ClassName() const override { return "TMenuItem"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  // A caption of "-" makes the item a separator line.
  bool IsLine() const { return caption_ == "-"; }
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  // One of a set of choices: checked, it shows a dot rather than a tick.
  bool RadioItem = false;
  // The menu's default item, shown in bold.
  bool Default = false;
  int ImageIndex = -1;
  // The identifier the item reports with WM_COMMAND; unique in the process.
  std::uint16_t Command() const { return command_; }

  TAction* Action() const { return action_; }
  void SetAction(TAction* action);

  // Sub-items: not owned (their owner frees them); an item that is freed
  // leaves its parent.
  std::size_t Count() const { return items_.size(); }
  TMenuItem& Items(std::size_t index) const { return *items_.at(index); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem& item) { Insert(items_.size(), item); }
  void Insert(std::size_t index, TMenuItem& item);
  void Remove(TMenuItem& item);
  int IndexOf(const TMenuItem& item) const;
  // The item's position in its parent; -1 without one.
  int MenuIndex() const { return parent_ != nullptr ? parent_->IndexOf(*this) : -1; }
  // The item or sub-item with `command`, searching the whole tree.
  TMenuItem* FindByCommand(std::uint16_t command);

  // OnClick when assigned, otherwise the linked action.
  virtual void Click();
  TNotifyHandler OnClick;
  TMenuDrawHandler OnDrawItem;

 private:
  void ActionChanged(TAction& action) override;
  void ActionDestroyed() override { action_ = nullptr; }

  std::string caption_;
  std::string hint_;
  std::uint16_t command_;
  TAction* action_ = nullptr;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
 public:
  TPopupMenu();
  ~TPopupMenu() override;
  std::string_view ClassName() const override { return "TPopupMenu"; }

  // The root whose sub-items are the menu's items.
  TMenuItem& Items() { return *items_; }
  TImageList* Images = nullptr;
  // The menu measures and draws its items itself through their OnDrawItem.
  bool OwnerDraw = false;
  // Whether the framework may add "&" accelerators to captions.
  bool AutoHotkeys = false;

  // Raises OnPopup, then shows the menu at screen point (x, y) through its
  // peer and returns when it closes; without a peer only OnPopup runs. A
  // point outside the work area of its monitor (on the taskbar, on no
  // monitor) is moved into the nearest one first, see PlaceMenu.
  virtual void Popup(int x, int y);
  // Where the last Popup opened the menu, and which corner sits there.
  const TMenuPlacement& Placement() const { return placement_; }
  TNotifyHandler OnPopup;
  // A WM_COMMAND identifier: clicks the item that has it; false when none.
  bool DispatchCommand(std::uint16_t command);
  // The item with the command identifier `value` (byHandle false), or the
  // item whose sub-items the open system menu `value` shows (byHandle true);
  // none when the menu has no such item.
  TMenuItem* FindItem(std::uint32_t value, bool byHandle);
  // The open system menu that shows the sub-items of `item` (this menu's
  // root item or one of its items); 0 while the menu is closed.
  MenuHandle HandleOf(const TMenuItem& item) const;

  IMenuPeer* Peer() const { return peer_.get(); }
  void SetPeer(std::unique_ptr<IMenuPeer> peer) { peer_ = std::move(peer); }

 protected:
  void Inserted() override;

 private:
  std::unique_ptr<TMenuItem> items_;
  std::unique_ptr<IMenuPeer> peer_;
  TMenuPlacement placement_;
};

// The application's popup menus and the hidden window that receives
// WM_COMMAND and the menu-loop messages of all of them. A program may put a
// class of its own in its place (TApplication::SetPopupList).
class TPopupList {
 public:
  explicit TPopupList(TApplication& application);
  virtual ~TPopupList();
  TPopupList(const TPopupList&) = delete;
  TPopupList& operator=(const TPopupList&) = delete;

  void Add(TPopupMenu& menu);
  void Remove(TPopupMenu& menu);
  const std::vector<TPopupMenu*>& Menus() const { return menus_; }
  // The hidden window, made on first use.
  WindowHandle Window();

  // The measuring and drawing of owner-drawn items go to the menus' peers,
  // WM_COMMAND to the menu that has the item; everything else to the
  // default processing. Runs inside the application's guard.
  virtual LResult WndProc(std::uint32_t message, WParam wParam, LParam lParam);

 protected:
  TApplication& application_;

 private:
  std::vector<TPopupMenu*> menus_;
  std::unique_ptr<IMessageWindow> window_;
};

}  // namespace corvelle
