#pragma once
// The system's menus in memory: a message-filter hook that tests feed by
// hand, key and menu-item states they set, and a recording menu peer whose
// menu counts as open while its Popup runs.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "framework/menus.h"
#include "framework/peer.h"
#include "ui/qv_menus.h"

namespace corvelle::fake {

class FakeMenuSystem final : public IMenuSystem {
 public:
  MessageFilter filter;
  std::uintptr_t hook = 0;
  int hooksSet = 0;
  std::set<std::uint16_t> keysDown;
  // Unlisted items of an open menu are highlighted.
  std::map<std::pair<MenuHandle, std::uint32_t>, std::uint32_t> menuStates;
  std::map<std::pair<MenuHandle, int>, MenuHandle> subMenus;
  std::uint32_t doubleClickTime = 500;
  TPoint cursor{300, 400};
  std::vector<WindowHandle> foregrounds;
  std::map<std::pair<WindowHandle, std::string>, WindowHandle> children;
  std::map<WindowHandle, TRect> rects;

  // The hook procedure as the system calls it for a menu's message.
  LResult Feed(const TQvMsg& msg, int code = mnu::MSGF_MENU) {
    return filter ? filter(code, msg) : 0;
  }

  std::uintptr_t SetMessageFilterHook(MessageFilter f) override {
    filter = std::move(f);
    ++hooksSet;
    hook = 0x7000 + static_cast<std::uintptr_t>(hooksSet);
    return hook;
  }
  void UnhookMessageFilter(std::uintptr_t handle) override {
    if (handle != hook) return;
    hook = 0;
    filter = nullptr;
  }
  bool IsKeyDown(std::uint16_t key) override { return keysDown.count(key) != 0; }
  std::uint32_t GetMenuState(MenuHandle menu, std::uint32_t command) override {
    const auto found = menuStates.find({menu, command});
    return found == menuStates.end() ? mnu::MF_HILITE : found->second;
  }
  MenuHandle GetSubMenu(MenuHandle menu, int position) override {
    const auto found = subMenus.find({menu, position});
    return found == subMenus.end() ? 0 : found->second;
  }
  std::uint32_t GetDoubleClickTime() override { return doubleClickTime; }
  TPoint GetCursorPos() override { return cursor; }
  bool SetForegroundWindow(WindowHandle window) override {
    foregrounds.push_back(window);
    return true;
  }
  WindowHandle FindChildWindow(WindowHandle parent, std::string_view className) override {
    const auto found = children.find({parent, std::string(className)});
    return found == children.end() ? 0 : found->second;
  }
  std::optional<TRect> GetWindowRect(WindowHandle window) override {
    const auto found = rects.find(window);
    if (found == rects.end()) return std::nullopt;
    return found->second;
  }

  // The menu window answered for and its model; the item rectangles by
  // (menu, position); how often the menu was ended.
  WindowHandle servedWindow = 0;
  IAccessibleModel* servedModel = nullptr;
  std::map<std::pair<MenuHandle, int>, TRect> itemRects;
  int menusEnded = 0;
  // The events told of the menu being served, in order.
  struct ServedEvent {
    TAccEvent event;
    int child;
    bool operator==(const ServedEvent&) const = default;
  };
  std::vector<ServedEvent> served;
  void ServeAccessible(WindowHandle menuWindow, IAccessibleModel* model) override {
    servedWindow = model != nullptr ? menuWindow : 0;
    servedModel = menuWindow != 0 ? model : nullptr;
  }
  std::optional<TRect> GetMenuItemRect(MenuHandle menu, int position) override {
    const auto found = itemRects.find({menu, position});
    if (found == itemRects.end()) return std::nullopt;
    return found->second;
  }
  void NotifyServed(TAccEvent event, int child) override {
    if (servedModel != nullptr) served.push_back({event, child});
  }
  void EndMenu() override { ++menusEnded; }
};

// A menu peer whose system menu (`handle`, and `subHandles` for items with
// sub-items) exists while Popup runs `whileOpen`.
class OpenMenuPeer final : public IMenuPeer {
 public:
  explicit OpenMenuPeer(TPopupMenu& menu) : menu_(menu) {}
  MenuHandle handle = 0x600;
  std::map<const TMenuItem*, MenuHandle> subHandles;
  bool open = false;
  std::vector<TPoint> popups;
  std::vector<std::uint16_t> changed;
  std::function<void()> whileOpen;

  void Popup(int x, int y) override {
    popups.push_back({x, y});
    open = true;
    if (whileOpen) whileOpen();
    open = false;
  }
  MenuHandle HandleOf(const TMenuItem& item) const override {
    if (!open) return 0;
    if (&item == &menu_.Items()) return handle;
    const auto found = subHandles.find(&item);
    return found == subHandles.end() ? 0 : found->second;
  }
  void ItemChanged(const TMenuItem& item) override { changed.push_back(item.Command()); }

 private:
  TPopupMenu& menu_;
};

}  // namespace corvelle::fake
