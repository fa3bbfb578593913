/*
 * Keeps the fake window system in the windows_ table keyed by handle: AddWindow fills it, and
 * lookups answer 0 or empty for handles it lacks. Message windows carry a handler that SendMessage
 * calls at once, while PostMessage only queues for DeliverPosted. Many calls also append to a
 * public log (posted, redrawn, shown, layeredCalls) that tests read. Icons are numbered like
 * windows and stay in liveIconCopies until DestroyIcon.
 */
#include "tests/unit/fakes/fake_windows.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace corvelle::fake {
namespace {

// Ties a message window's lifetime to the returned object: destroying it removes the table entry,
// so later sends and posts to the handle find nothing.
class FakeMessageWindow final : public IMessageWindow {
 public:
  FakeMessageWindow(FakeWindows& windows, WindowHandle handle)
      : windows_(windows), handle_(handle) {}
  ~FakeMessageWindow() override { windows_.DestroyWindow(handle_); }
  WindowHandle Handle() const override { return handle_; }

 private:
  FakeWindows& windows_;
  WindowHandle handle_;
};

}  // namespace

WindowHandle FakeWindows::AddWindow(std::uint32_t processId, std::string className,
                                    std::string title, WindowHandle owner) {
  // Handles count up by 4 from 0x10010 and are never reused, so a destroyed window's handle stays
  // dead.
  const WindowHandle handle = nextHandle_;
  nextHandle_ += 4;
  FakeWindow& window = windows_[handle];
  window.processId = processId;
  window.className = std::move(className);
  window.title = std::move(title);
  window.owner = owner;
  return handle;
}

void FakeWindows::DeliverPosted() {
  while (delivered_ < posted.size()) {
    // Copied rather than referenced, since a handler may post again and grow `posted`; such posts
    // are delivered in this same loop because the size is read anew each round. Posts to a dead
    // window or one without a handler, broadcasts among them, are skipped but still counted as
    // delivered.
    const PostedMessage post = posted[delivered_++];
    auto it = windows_.find(post.window);
    if (it != windows_.end() && it->second.handler) {
      MessageHandler handler = it->second.handler;  // the window may die inside
      handler(post.message, post.wParam, post.lParam);
    }
  }
}

std::unique_ptr<IMessageWindow> FakeWindows::CreateMessageWindow(MessageHandler handler) {
  // Message windows belong to ownProcessId and share one class name, so FindWindow by that class
  // finds the first one made.
  const WindowHandle handle = AddWindow(ownProcessId, "CorvelleMessageWindow");
  windows_[handle].handler = std::move(handler);
  return std::make_unique<FakeMessageWindow>(*this, handle);
}

bool FakeWindows::PostMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                              LParam lParam) {
  // HWND_BROADCAST (0xFFFF) reaches every top-level window: logged as such.
  if (window != 0xFFFF && !IsWindow(window)) return false;
  // Logged even when no handler will ever read it; delivery waits for DeliverPosted.
  posted.push_back({window, message, wParam, lParam});
  return true;
}

LResult FakeWindows::SendMessage(WindowHandle window, std::uint32_t message, WParam wParam,
                                 LParam lParam) {
  // A hung target counts as a wait and answers 0 before anything else, even when it has a handler.
  if (hung.count(window) != 0) {
    ++waitsOnHung;
    return 0;
  }
  auto it = windows_.find(window);
  if (it == windows_.end()) return 0;
  if (it->second.handler) {
    MessageHandler handler = it->second.handler;
    return handler(message, wParam, lParam);
  }
  // Windows without a handler emulate only the icon messages: WM_GETICON answers the stored big
  // icon whatever wParam asks for, and WM_SETICON stores only ICON_BIG.
  if (message == msg::WM_GETICON) return it->second.bigIcon;
  if (message == msg::WM_SETICON && wParam == wnd::ICON_BIG) {
    it->second.bigIcon = static_cast<IconHandle>(lParam);
  }
  return 0;
}

std::uint32_t FakeWindows::RegisterWindowMessage(std::string_view name) {
  auto it = registeredMessages_.find(name);
  if (it != registeredMessages_.end()) return it->second;
  // Ids count up from 0xC000 in order of first registration: the first name gets 0xC000, the
  // second 0xC001. Names match case-sensitively.
  const auto id = static_cast<std::uint32_t>(0xC000 + registeredMessages_.size());
  registeredMessages_.emplace(std::string(name), id);
  return id;
}

std::uint32_t FakeWindows::GetWindowThreadProcessId(WindowHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.processId;
}

WindowHandle FakeWindows::GetWindow(WindowHandle window, std::uint32_t command) {
  auto it = windows_.find(window);
  if (it == windows_.end() || command != wnd::GW_OWNER) return 0;
  return it->second.owner;
}

std::string FakeWindows::GetClassName(WindowHandle window, std::size_t bufferChars) {
  auto it = windows_.find(window);
  if (it == windows_.end() || bufferChars == 0) return {};
  // Truncated to bufferChars - 1 characters to leave room for the terminator: a 21-character class
  // name read with a 9-character buffer gives its first 8 characters.
  return it->second.className.substr(0, bufferChars - 1);
}

std::string FakeWindows::GetWindowText(WindowHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? std::string{} : it->second.title;
}

std::uint32_t FakeWindows::GetClassLong(WindowHandle window, std::int32_t index) {
  auto it = windows_.find(window);
  if (it == windows_.end() || index != wnd::GCL_HICON) return 0;
  return it->second.classIcon;
}

std::int32_t FakeWindows::GetWindowLong(WindowHandle window, std::int32_t index) {
  auto it = windows_.find(window);
  if (it == windows_.end() || index != wnd::GWL_EXSTYLE) return 0;
  return it->second.exStyle;
}

std::int32_t FakeWindows::SetWindowLong(WindowHandle window, std::int32_t index,
                                        std::int32_t value) {
  auto it = windows_.find(window);
  if (it == windows_.end() || index != wnd::GWL_EXSTYLE) return 0;
  // Answers the previous extended style; any other index changes nothing and answers 0.
  return std::exchange(it->second.exStyle, value);
}

bool FakeWindows::RedrawWindow(WindowHandle window, std::uint32_t) {
  // Logged before the check, so tests also see attempts on dead windows.
  redrawn.push_back(window);
  return IsWindow(window);
}

std::optional<LResult> FakeWindows::SendMessageTimeout(WindowHandle window, std::uint32_t message,
                                                       WParam wParam, LParam lParam,
                                                       std::uint32_t) {
  // The timeout is ignored. A hung or dead window gives no result, so a live window without a
  // handler is told apart by an answer of 0 rather than none.
  if (hung.count(window) != 0 || !IsWindow(window)) return std::nullopt;
  return SendMessage(window, message, wParam, lParam);
}

bool FakeWindows::ShowWindow(WindowHandle window, int command) {
  // The blocking form only adds to the wait count for a hung window; otherwise it does what
  // ShowWindowAsync does.
  if (hung.count(window) != 0) ++waitsOnHung;
  return ShowWindowAsync(window, command);
}

bool FakeWindows::ShowWindowAsync(WindowHandle window, int command) {
  shown[window] = command;
  return IsWindow(window);
}

WindowHandle FakeWindows::FindWindow(std::string_view className, std::string_view title) {
  for (const auto& [handle, window] : windows_) {
    // An empty argument matches anything; matches are exact and case-sensitive, and the lowest
    // handle, the earliest added, wins.
    if ((className.empty() || window.className == className) &&
        (title.empty() || window.title == title)) {
      return handle;
    }
  }
  return 0;
}

std::vector<WindowHandle> FakeWindows::EnumWindows() {
  std::vector<WindowHandle> result;
  for (const auto& [handle, window] : windows_) result.push_back(handle);
  return result;
}

bool FakeWindows::SetLayeredWindowAttributes(WindowHandle window, ColorRef colorKey,
                                             std::uint8_t alpha, std::uint32_t flags) {
  layeredCalls.push_back({window, colorKey, alpha, flags});
  return IsWindow(window);
}

IconHandle FakeWindows::NewIcon(std::string origin) {
  const IconHandle icon = nextIcon_;
  // Icon handles step by 4 from 0x70000. Each new one counts as live until DestroyIcon, and its
  // origin stays recorded afterwards.
  nextIcon_ += 4;
  liveIconCopies.push_back(icon);
  iconOrigin[icon] = std::move(origin);
  return icon;
}

IconHandle FakeWindows::CopyIcon(IconHandle icon) {
  if (icon == 0) return 0;
  // With foreign icons refused, only handles in iconOrigin can be copied; because DestroyIcon
  // leaves iconOrigin alone, an own icon that was destroyed still copies.
  if (foreignIconsRefused && iconOrigin.count(icon) == 0) return 0;
  char origin[32];
  std::snprintf(origin, sizeof origin, "copy of 0x%x", static_cast<unsigned>(icon));
  return NewIcon(origin);
}

IconHandle FakeWindows::CreateIconFromPixels(const IconPixels& pixels) {
  const IconHandle icon =
      NewIcon("pixels " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height));
  iconPixels[icon] = pixels;
  return icon;
}

IconHandle FakeWindows::ExtractProcessIcon(std::uint32_t processId) {
  if (processesWithIcon.count(processId) == 0) return 0;
  return NewIcon("exe of " + std::to_string(processId));
}

IconHandle FakeWindows::CopyApplicationIcon() {
  if (applicationIconRefused) return 0;
  return NewIcon("application");
}

// Removes every occurrence from the live list; destroying an unknown or already destroyed icon
// does nothing.
void FakeWindows::DestroyIcon(IconHandle icon) { std::erase(liveIconCopies, icon); }

}  // namespace corvelle::fake
