#pragma once
// TQvOwnedTrayIconList: the captured icons of other programs, the options that
// govern them and the remembered parameters per executable.
// TQvOwnedTrayIconListEx: the same with the message window to which the hook
// library reports every notify-icon call, answering whether it may pass.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/timer.h"
#include "platform/notify_records.h"
#include "platform/platform.h"
#include "support/utils.h"
#include "tray/icon_params.h"
#include "tray/owned_tray_icon.h"
#include "tray/taskbar_broadcast.h"

namespace corvelle {

enum class TQvOwnedTrayIconOper : std::uint8_t { opAdded = 0, opDeleted = 1, opChanged = 2 };

// The one icon that the list never captures: the program's own.
struct TExcludeIcon {
  std::string ExeName;
  std::uint32_t IconID = 0;
};

class TQvOwnedTrayIconList;
using TQvOwnedTrayIconChanged =
    std::function<void(TQvOwnedTrayIconList& sender, int index, TQvOwnedTrayIconOper oper)>;
using TQvOwnedTrayIconAfterDelete = std::function<void(TQvOwnedTrayIconList& sender, int index)>;

inline constexpr std::uint32_t DefaultRemoveDeadInterval = 5000;
// The most icons the list captures for the windows of one process. Far more
// than any program shows; a program reporting adds beyond it (a forger: any
// program can send the list's window reports) has its further adds let pass
// uncaptured, so that neither the list, the icon copies it holds (each a few
// of the program's GDI objects) nor the time to answer a report grows without
// bound.
inline constexpr int MaxIconsPerProcess = 512;
inline constexpr double DefaultRecentlyUsedInterval = 4.0;

// Event handlers may destroy icons (through DeleteIcon or Clear) and call any
// operation of the list; they must not destroy the list itself.
class TQvOwnedTrayIconList {
 public:
  explicit TQvOwnedTrayIconList(Platform& platform);
  // Puts every hidden icon back into the notification area, then destroys
  // the icons.
  virtual ~TQvOwnedTrayIconList();
  TQvOwnedTrayIconList(const TQvOwnedTrayIconList&) = delete;
  TQvOwnedTrayIconList& operator=(const TQvOwnedTrayIconList&) = delete;

  int Count() const { return static_cast<int>(icons_.size()); }
  // Throws std::out_of_range outside 0..Count-1.
  TQvOwnedTrayIcon& Items(int index) const;
  // -1 when the icon is not in the list.
  int IndexOf(const TQvOwnedTrayIcon* icon) const;

  TQvOwnedTrayIcon& AddIcon(const TrayNotifyRecord& record);
  // Throws std::out_of_range outside 0..Count-1.
  void DeleteIcon(int index);
  void Clear();

  void SortIcons();
  void MoveIcon(int fromIndex, int toIndex);
  void RemoveDeadIcons();
  void ShowAllIcons();
  void RestoreIcons();
  void SaveAccessTimes();

  std::int32_t InactiveInterval() const { return inactiveInterval_; }
  void SetInactiveInterval(std::int32_t ms);
  std::uint32_t RemoveDeadInterval() const { return removeDeadTimer_.Interval(); }
  void SetRemoveDeadInterval(std::uint32_t ms) { removeDeadTimer_.SetInterval(ms); }

  TIconParams& AutoHideList() { return autoHideList_; }

  // 1 keeps the reported call from the notification area, 0 lets it pass.
  // An add naming no window captures nothing. An owner's delete of an icon
  // that the area does not hold (held back) is answered 1 too: the icon goes,
  // and the delete never reaches the area.
  // `pixels`: the icon's picture, where it travelled with the report. It
  // makes the picture of a new or changed icon that cannot be copied, and
  // of an icon already captured without one (whose owner adds it again).
  int HandleNotification(const TrayNotifyRecord& record, const IconPixels* pixels = nullptr);

  // Asks the programs already running to add their icons again, as after a
  // restart of the taskbar, so that the hook reports icons that were there
  // before it was on. For a while, a program's answering add that is held
  // back for a remembered hidden state also takes the icon out of the
  // notification area in the owner's name, as it is still there from before.
  // Returns the number of windows told.
  int BroadcastTaskbarCreated();
  // The same, once the message loop is idle again: the answering adds are
  // reported to the list's window, and the hook lets a call pass uncaptured
  // when its report is not answered in time.
  void QueueTaskbarBroadcast() { broadcastTimer_.SetEnabled(true); }

  TQvOwnedTrayIconChanged OwnedTrayIconChanged;
  TQvOwnedTrayIconAfterDelete OwnedTrayIconAfterDelete;
  // Raised once, the first time another program's icon cannot be copied:
  // from then on the pictures have to travel with the reports. The handler
  // must not touch the list's icons (an icon is being made when it runs).
  std::function<void()> IconCopyRefused;
  bool CopyRefused() const { return copyRefused_; }
  bool AutoSort = false;
  bool AddNewIconToBegin = false;
  bool ShowExeName = false;
  std::string NoTitleStr;
  bool HideLongTimeNotUsed = false;
  double RecentlyUsedInterval = DefaultRecentlyUsedInterval;  // days
  bool IfNoTitleThenExeName = false;
  TExcludeIcon ExcludeIcon;

 protected:
  Platform& platform_;

 private:
  friend class TQvOwnedTrayIcon;

  // The pair sits beside the icon so that finding a reported icon walks one
  // small contiguous array instead of every icon object. The owner's process
  // and names are taken once, at capture: a window keeps them for its life,
  // and a handle that names another process's window later is a dead owner.
  struct Entry {
    WindowHandle wnd;
    std::uint32_t id;
    std::uint32_t processId;
    std::unique_ptr<TQvOwnedTrayIcon> icon;
    std::string exeName;  // upper case, as GetExeName gives it
    std::string className;
  };
  // What one walk over the icons finds for a reported pair.
  struct PairSearch {
    int found = -1;
    int sameProcess = 0;  // icons of the pair's process
    int sameWindow = -1;  // an icon of the same window, any ID
  };
  // An icon held across a call that may run handlers, which may destroy it.
  struct IconRef {
    const TQvOwnedTrayIcon* icon;
    std::uint64_t serial;
    int hint;  // where it was last seen: the usual place to find it again
  };

  int FindPair(WindowHandle wnd, std::uint32_t id) const;
  PairSearch SearchPair(WindowHandle wnd, std::uint32_t id, std::uint32_t processId) const;
  TQvOwnedTrayIcon& AddIcon(const TrayNotifyRecord& record, std::uint32_t processId,
                            const PairSearch& search, const IconPixels* pixels = nullptr);
  // Where a new icon of `exeName` goes in a list sorted by the remembered
  // order: after every icon that a stable sort would keep before it.
  int SortedPlace(const std::string& exeName);
  int OrderOf(const std::string& exeName);
  IconRef RefAt(int index) const;
  // The icon's current index; -1 once it has been destroyed.
  int Find(IconRef ref) const;
  // Called by a dying icon: takes it out of the list without destroying it.
  void Detach(const TQvOwnedTrayIcon* icon);
  // Interval of the icons' inactivity timers: a negative setting never fires.
  std::uint32_t IconTimerInterval() const;
  bool WideTips() const { return isWinNT_; }
  void NoteCopyRefused();

  bool IsExcluded(const TrayNotifyRecord& record);
  int NotifyAdd(const TrayNotifyRecord& record, std::uint32_t processId, const IconPixels* pixels);
  // The remembered state of a new icon's executable; the answer to its add.
  int ApplyRememberedState(TQvOwnedTrayIcon& icon, const Entry& entry);
  int NotifyModify(const TrayNotifyRecord& record, const IconPixels* pixels);
  int NotifyDelete(const TrayNotifyRecord& record);
  int NotifySetVersion(const TrayNotifyRecord& record);
  void RaiseChanged(int index, TQvOwnedTrayIconOper oper);
  void RaiseAfterDelete(int index);

  // The message window that every captured icon has as its Handle: their
  // callbacks go to their owners, so one window serves them all.
  std::shared_ptr<IMessageWindow> iconWindow_;
  std::uint32_t ownProcessId_;    // the process of this program's windows
  ProcessExeNameCache exeNames_;  // for the list and its icons
  TIconParams autoHideList_;
  TTaskbarBroadcast broadcast_;
  std::vector<Entry> icons_;
  TTimer removeDeadTimer_;
  TTimer broadcastTimer_;
  std::int32_t inactiveInterval_ = 0;
  std::uint64_t nextSerial_ = 1;
  bool isWinNT_;  // the family cannot change while the program runs
  bool copyRefused_ = false;
};

class TQvOwnedTrayIconListEx : public TQvOwnedTrayIconList {
 public:
  explicit TQvOwnedTrayIconListEx(Platform& platform);
  // The window goes first, so that no report arrives while the icons are put
  // back and destroyed.
  ~TQvOwnedTrayIconListEx() override;

  WindowHandle Handle() const { return window_->Handle(); }

  // Takes WM_COPYDATA notify records and answers them; everything else goes
  // to the default processing.
  virtual LResult WndProc(std::uint32_t message, WParam wParam, LParam lParam);

 private:
  std::unique_ptr<IMessageWindow> window_;
};

}  // namespace corvelle
