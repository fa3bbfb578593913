#include "tray/owned_tray_icon_list.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <utility>

#include "support/utils.h"

namespace corvelle {

namespace {

// The shortest interval a system timer keeps.
constexpr std::uint32_t kBroadcastDelayMs = 10;

std::shared_ptr<IMessageWindow> MakeIconWindow(IWindows& windows) {
  auto handle = std::make_shared<WindowHandle>(0);
  std::shared_ptr<IMessageWindow> window = windows.CreateMessageWindow(
      [&windows, handle](std::uint32_t message, WParam wParam, LParam lParam) {
        return windows.DefWindowProc(*handle, message, wParam, lParam);
      });
  *handle = window->Handle();
  return window;
}

}  // namespace

TQvOwnedTrayIconList::TQvOwnedTrayIconList(Platform& platform)
    : platform_(platform),
      iconWindow_(MakeIconWindow(platform.windows)),
      ownProcessId_(platform.windows.GetWindowThreadProcessId(iconWindow_->Handle())),
      autoHideList_(platform),
      broadcast_(platform, ownProcessId_),
      removeDeadTimer_(platform.timers, DefaultRemoveDeadInterval, true),
      broadcastTimer_(platform.timers, kBroadcastDelayMs, false),
      isWinNT_(IsWinNT(platform)) {
  removeDeadTimer_.SetOnTimer([this] { RemoveDeadIcons(); });
  broadcastTimer_.SetOnTimer([this] {
    broadcastTimer_.SetEnabled(false);
    try {
      BroadcastTaskbarCreated();
    } catch (...) {
      // Icons from before stay unseen until their programs add them again.
    }
  });
}

TQvOwnedTrayIconList::~TQvOwnedTrayIconList() {
  try {
    ShowAllIcons();
  } catch (...) {
    // The icons are destroyed all the same.
  }
  removeDeadTimer_.SetEnabled(false);
  Clear();
}

TQvOwnedTrayIcon& TQvOwnedTrayIconList::Items(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("captured icon index out of range");
  return *icons_[static_cast<std::size_t>(index)].icon;
}

int TQvOwnedTrayIconList::IndexOf(const TQvOwnedTrayIcon* icon) const {
  if (icon == nullptr) return -1;
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    if (icons_[i].icon.get() == icon) return static_cast<int>(i);
  }
  return -1;
}

int TQvOwnedTrayIconList::FindPair(WindowHandle wnd, std::uint32_t id) const {
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    if (icons_[i].wnd == wnd && icons_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

TQvOwnedTrayIconList::IconRef TQvOwnedTrayIconList::RefAt(int index) const {
  const TQvOwnedTrayIcon* icon = icons_[static_cast<std::size_t>(index)].icon.get();
  return {icon, icon->serial_, index};
}

int TQvOwnedTrayIconList::Find(IconRef ref) const {
  // An address in the list belongs to a live icon, so its serial may be
  // read; a different serial means the memory now holds another icon.
  const auto matches = [&](std::size_t i) {
    return icons_[i].icon.get() == ref.icon && ref.icon->serial_ == ref.serial;
  };
  const auto hint = static_cast<std::size_t>(ref.hint);
  if (ref.hint >= 0 && hint < icons_.size() && matches(hint)) return ref.hint;
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    if (matches(i)) return static_cast<int>(i);
  }
  return -1;
}

void TQvOwnedTrayIconList::Detach(const TQvOwnedTrayIcon* icon) {
  const int index = IndexOf(icon);
  if (index < 0) return;  // DeleteIcon took it out before destroying it
  auto& slot = icons_[static_cast<std::size_t>(index)].icon;
  [[maybe_unused]] TQvOwnedTrayIcon* dying = slot.release();  // it is being destroyed already
  icons_.erase(icons_.begin() + index);
}

std::uint32_t TQvOwnedTrayIconList::IconTimerInterval() const {
  return inactiveInterval_ < 0 ? 0 : static_cast<std::uint32_t>(inactiveInterval_);
}

TQvOwnedTrayIcon& TQvOwnedTrayIconList::AddIcon(const TrayNotifyRecord& record) {
  const std::uint32_t processId = platform_.windows.GetWindowThreadProcessId(record.hWnd);
  return AddIcon(record, processId,
                 SearchPair(record.hWnd, static_cast<std::uint32_t>(record.uID), processId));
}

TQvOwnedTrayIcon& TQvOwnedTrayIconList::AddIcon(const TrayNotifyRecord& record,
                                                std::uint32_t processId, const PairSearch& search,
                                                const IconPixels* pixels) {
  auto icon = std::make_unique<TQvOwnedTrayIcon>(platform_, this, record, pixels);
  icon->UseThread = true;
  icon->serial_ = nextSerial_++;
  TQvOwnedTrayIcon& added = *icon;
  Entry entry{added.Wnd, added.IconID, processId, std::move(icon), {}, {}};
  if (search.sameWindow >= 0) {
    // Another icon of the same window: its owner was named already.
    const Entry& sibling = icons_[static_cast<std::size_t>(search.sameWindow)];
    entry.exeName = sibling.exeName;
    entry.className = sibling.className;
  } else {
    entry.exeName = added.GetExeName();
    entry.className = added.GetWndClassName();
  }
  icons_.push_back(std::move(entry));
  return added;
}

TQvOwnedTrayIconList::PairSearch TQvOwnedTrayIconList::SearchPair(WindowHandle wnd,
                                                                  std::uint32_t id,
                                                                  std::uint32_t processId) const {
  PairSearch search;
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    const Entry& entry = icons_[i];
    if (entry.processId != processId) continue;
    ++search.sameProcess;
    if (entry.wnd != wnd) continue;
    if (search.sameWindow < 0) search.sameWindow = static_cast<int>(i);
    if (search.found < 0 && entry.id == id) search.found = static_cast<int>(i);
  }
  return search;
}

int TQvOwnedTrayIconList::OrderOf(const std::string& exeName) {
  int position = -1;
  if (!autoHideList_.FindByExeName(exeName, position)) return -1;
  return position;
}

int TQvOwnedTrayIconList::SortedPlace(const std::string& exeName) {
  // The icons are in the remembered order already, and a new remembered
  // executable shifts the others' places without reordering them, so a
  // binary search asks for a few icons' places instead of every icon's.
  const int order = OrderOf(exeName);
  int low = 0;
  int high = Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (OrderOf(icons_[static_cast<std::size_t>(middle)].exeName) <= order) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void TQvOwnedTrayIconList::DeleteIcon(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("captured icon index out of range");
  std::unique_ptr<TQvOwnedTrayIcon> icon = std::move(icons_[static_cast<std::size_t>(index)].icon);
  icons_.erase(icons_.begin() + index);
  icon.reset();
}

void TQvOwnedTrayIconList::Clear() {
  while (!icons_.empty()) DeleteIcon(0);
}

void TQvOwnedTrayIconList::SortIcons() {
  // The keys first, from the names taken at capture: asking the system for
  // every icon's owner on every sort would make each capture cost as much
  // as the list is long.
  std::vector<int> positions(icons_.size(), -1);
  for (std::size_t i = 0; i < icons_.size(); ++i) positions[i] = OrderOf(icons_[i].exeName);
  std::vector<std::size_t> order(icons_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so that icons of one executable keep their order among themselves.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
  std::vector<Entry> sorted;
  sorted.reserve(icons_.size());
  for (std::size_t from : order) sorted.push_back(std::move(icons_[from]));
  icons_.swap(sorted);
}

void TQvOwnedTrayIconList::MoveIcon(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  if (fromIndex < 0 || fromIndex >= Count() || toIndex < 0 || toIndex >= Count()) return;
  int fromEntry = -1;
  int toEntry = -1;
  if (!autoHideList_.FindByExeName(Items(fromIndex).GetExeName(), fromEntry)) return;
  if (!autoHideList_.FindByExeName(Items(toIndex).GetExeName(), toEntry)) return;
  autoHideList_.Move(fromEntry, toEntry);
  autoHideList_.Renumber();
  SortIcons();
}

void TQvOwnedTrayIconList::RemoveDeadIcons() {
  // An owner has gone when its window has, or when the handle names another
  // process's window now. The system is asked once per run of icons of one
  // window: they lie side by side, and there may be many.
  std::optional<WindowHandle> askedFor;
  std::uint32_t processNow = 0;
  for (int i = Count() - 1; i >= 0; --i) {
    // Handlers run by the deletes below may have taken icons away.
    if (i >= Count()) {
      i = Count();
      continue;
    }
    const Entry& entry = icons_[static_cast<std::size_t>(i)];
    if (askedFor != entry.wnd) {
      askedFor = entry.wnd;
      processNow = platform_.windows.GetWindowThreadProcessId(entry.wnd);
    }
    if (processNow != 0 && processNow == entry.processId) continue;
    TQvOwnedTrayIcon& icon = Items(i);
    const IconRef ref = RefAt(i);
    // Only what the area holds is deleted in the dead owner's name.
    if (icon.PrepareSweepDelete()) {
      if (icon.UseThread) {
        // A few workers make all of the sweep's calls, in order.
        NotifyCallQueue::Of(platform_).Push(nim::NIM_DELETE, icon.IconData);
      } else {
        icon.IssueNotify(nim::NIM_DELETE);
      }
    }
    const int at = Find(ref);
    if (at < 0) continue;
    DeleteIcon(at);
    RaiseAfterDelete(at);
  }
}

void TQvOwnedTrayIconList::ShowAllIcons() {
  for (int i = 0; i < Count(); ++i) Items(i).SetHidden(false);
}

void TQvOwnedTrayIconList::RestoreIcons() {
  RemoveDeadIcons();
  for (int i = 0; i < Count(); ++i) {
    TQvOwnedTrayIcon& icon = Items(i);
    if (!icon.IsHidden()) icon.ShowInTray(300 + 3 * static_cast<std::uint32_t>(i));
  }
}

void TQvOwnedTrayIconList::SaveAccessTimes() {
  for (Entry& entry : icons_) {
    int index = -1;
    if (autoHideList_.FindByIcon(entry.icon.get(), index)) {
      autoHideList_.Items(index).LastAccessTime = entry.icon->LastAccessTime;
    }
  }
}

void TQvOwnedTrayIconList::SetInactiveInterval(std::int32_t ms) {
  if (ms == inactiveInterval_) return;
  inactiveInterval_ = ms;
  for (Entry& entry : icons_) entry.icon->SetInactiveInterval(IconTimerInterval());
}

void TQvOwnedTrayIconList::RaiseChanged(int index, TQvOwnedTrayIconOper oper) {
  if (!OwnedTrayIconChanged) return;
  // A copy, so that a handler may reassign the event while it runs.
  const TQvOwnedTrayIconChanged handler = OwnedTrayIconChanged;
  handler(*this, index, oper);
}

void TQvOwnedTrayIconList::RaiseAfterDelete(int index) {
  if (!OwnedTrayIconAfterDelete) return;
  const TQvOwnedTrayIconAfterDelete handler = OwnedTrayIconAfterDelete;
  handler(*this, index);
}

void TQvOwnedTrayIconList::NoteCopyRefused() {
  if (copyRefused_) return;
  copyRefused_ = true;
  if (!IconCopyRefused) return;
  const std::function<void()> handler = IconCopyRefused;
  handler();
}

int TQvOwnedTrayIconList::HandleNotification(const TrayNotifyRecord& record,
                                             const IconPixels* pixels) {
  // Calls in the name of this program's own windows (its own icons, or a
  // record forged to name the list's window or a control) are no other
  // program's icons: captured, they would never die.
  const std::uint32_t processId = platform_.windows.GetWindowThreadProcessId(record.hWnd);
  if (processId != 0 && processId == ownProcessId_) return 0;
  switch (record.NotifyMessage) {
    case nim::NIM_ADD: return NotifyAdd(record, processId, pixels);
    case nim::NIM_MODIFY: return NotifyModify(record, pixels);
    case nim::NIM_DELETE: return NotifyDelete(record);
    case nim::NIM_SETVERSION: return NotifySetVersion(record);
    default: return 0;
  }
}

bool TQvOwnedTrayIconList::IsExcluded(const TrayNotifyRecord& record) {
  // The ID first: naming the owner's executable walks the process list.
  if (static_cast<std::uint32_t>(record.uID) != ExcludeIcon.IconID) return false;
  return SameTextAscii(ExtractFileBaseName(ExcludeIcon.ExeName),
                       ExtractFileBaseName(GetExeNameOfWindow(platform_, record.hWnd, &exeNames_)));
}

int TQvOwnedTrayIconList::NotifyAdd(const TrayNotifyRecord& record, std::uint32_t processId,
                                    const IconPixels* pixels) {
  // A record naming no window names no icon that could ever be shown or
  // swept in its owner's name: nothing to capture.
  if (processId == 0) return 0;
  if (IsExcluded(record)) return 0;
  if (record.uID < 0) return 0;
  const PairSearch search =
      SearchPair(record.hWnd, static_cast<std::uint32_t>(record.uID), processId);
  if (search.found >= 0) {
    TQvOwnedTrayIcon& known = Items(search.found);
    // The owner repeats its add (kept), or our own re-add came back.
    const int answer = known.PendingOp != TPendingOp::poAdd ? 1 : 0;
    if (answer == 0) known.PendingOp = TPendingOp::poNone;
    // Captured before its pictures travelled: the repeat brings one.
    if (pixels != nullptr && known.FillBlankPicture(*pixels)) {
      RaiseChanged(search.found, TQvOwnedTrayIconOper::opChanged);
    }
    return answer;
  }
  if (search.sameProcess >= MaxIconsPerProcess) return 0;

  TQvOwnedTrayIcon& icon = AddIcon(record, processId, search, pixels);
  const IconRef ref = RefAt(Count() - 1);
  const int answer = ApplyRememberedState(icon, icons_.back());
  // Held back, but an answer to the broadcast: the icon is in the
  // notification area from before the hook was on.
  const bool stillInArea = answer == 1 && broadcast_.MayAnswer(processId);
  if (stillInArea) icon.inArea_ = true;
  if (AutoSort) {
    Entry added = std::move(icons_.back());
    icons_.pop_back();
    const int place = SortedPlace(added.exeName);
    icons_.insert(icons_.begin() + place, std::move(added));
  }
  const int index = Find(ref);
  if (index >= 0) RaiseChanged(index, TQvOwnedTrayIconOper::opAdded);
  if (!stillInArea) return answer;
  // Last: the hide's call can come back at once when made directly, and a
  // handler of that report may destroy the icon.
  const int at = Find(ref);
  if (at >= 0) Items(at).HideInTray();
  return answer;
}

int TQvOwnedTrayIconList::BroadcastTaskbarCreated() { return broadcast_.Post(); }

int TQvOwnedTrayIconList::ApplyRememberedState(TQvOwnedTrayIcon& icon, const Entry& owner) {
  std::uint8_t state = IconStateShown;
  const int entry = autoHideList_.FindOrAdd(owner.exeName, owner.className, AddNewIconToBegin);
  if (entry >= 0) {
    const TQvIconParam& params = autoHideList_.Items(entry);
    icon.LastAccessTime = params.LastAccessTime;
    state = params.IconState;
  }
  if (state >= IconStateShown) return 0;
  if (state == IconStateAutoHide) icon.SetAutoHide(true);
  // Held back from the start: the owner's add never reaches the area.
  icon.Hidden = true;
  icon.WasHidden = true;
  icon.inArea_ = false;
  return 1;
}

int TQvOwnedTrayIconList::NotifyModify(const TrayNotifyRecord& record, const IconPixels* pixels) {
  const int found = FindPair(record.hWnd, static_cast<std::uint32_t>(record.uID));
  if (found < 0) return 0;
  IconRef ref = RefAt(found);
  // Bringing a hide-if-inactive icon back issues a call, which may come back
  // through the hook at once when made directly.
  Items(found).ApplyChanges(record, pixels);
  ref.hint = Find(ref);
  if (ref.hint < 0) return 0;
  RaiseChanged(ref.hint, TQvOwnedTrayIconOper::opChanged);
  ref.hint = Find(ref);
  if (ref.hint < 0) return 0;  // a handler dropped it: nothing of ours to hold back
  return Items(ref.hint).IsHidden() ? 1 : 0;
}

int TQvOwnedTrayIconList::NotifyDelete(const TrayNotifyRecord& record) {
  // The walk's matches are taken first, because the handlers it runs may
  // reorder or destroy icons.
  std::vector<IconRef> matches;
  for (int i = 0; i < Count(); ++i) {
    const Entry& entry = icons_[static_cast<std::size_t>(i)];
    if (entry.wnd == record.hWnd && entry.id == static_cast<std::uint32_t>(record.uID)) {
      matches.push_back(RefAt(i));
    }
  }
  for (IconRef& ref : matches) {
    ref.hint = Find(ref);
    if (ref.hint < 0) continue;
    TQvOwnedTrayIcon& icon = Items(ref.hint);
    if (icon.PendingOp == TPendingOp::poDelete) {  // our own hide came back
      icon.PendingOp = TPendingOp::poNone;
      RaiseChanged(ref.hint, TQvOwnedTrayIconOper::opChanged);
      continue;
    }
    // The owner's delete of an icon that the area does not hold (held back)
    // is answered here: kept, it never reaches the area, and the owner sees
    // its call succeed.
    const int answer = icon.InArea() ? 0 : 1;
    RaiseChanged(ref.hint, TQvOwnedTrayIconOper::opDeleted);
    ref.hint = Find(ref);
    if (ref.hint < 0) return answer;  // a handler destroyed it already
    DeleteIcon(ref.hint);
    RaiseAfterDelete(ref.hint);
    return answer;
  }
  return 0;
}

int TQvOwnedTrayIconList::NotifySetVersion(const TrayNotifyRecord& record) {
  const int found = FindPair(record.hWnd, static_cast<std::uint32_t>(record.uID));
  if (found < 0) return 0;
  TQvOwnedTrayIcon& icon = Items(found);
  icon.NotifyVersion = record.Header;  // the hook's report carries it there
  // An icon held out of the notification area is unknown there, so the
  // call would fail, and its owner would fall back to the classic callbacks
  // while the program talks to it in the form it asked for. Kept, the call
  // succeeds; the version is declared again when the icon is put back.
  return icon.Hidden ? 1 : 0;
}

TQvOwnedTrayIconListEx::TQvOwnedTrayIconListEx(Platform& platform)
    : TQvOwnedTrayIconList(platform) {
  window_ = platform_.windows.CreateMessageWindow(
      [this](std::uint32_t message, WParam wParam, LParam lParam) {
        return WndProc(message, wParam, lParam);
      });
}

TQvOwnedTrayIconListEx::~TQvOwnedTrayIconListEx() { window_.reset(); }

LResult TQvOwnedTrayIconListEx::WndProc(std::uint32_t message, WParam wParam, LParam lParam) {
  if (message != msg::WM_COPYDATA) {
    return platform_.windows.DefWindowProc(window_ ? window_->Handle() : 0, message, wParam,
                                           lParam);
  }
  const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
  if (block == nullptr || block->lpData == nullptr) return 0;
  try {
    const std::optional<IconPixels> pixels = ReadIconPixels(block->lpData, block->cbData);
    return HandleNotification(TrayNotifyRecord::FromBytes(block->lpData, block->cbData),
                              pixels ? &*pixels : nullptr);
  } catch (...) {
    return 0;  // the call passes, whatever went wrong here
  }
}

}  // namespace corvelle
