#pragma once
// Notify-icon calls made off the calling thread, in the order they were made
// for each icon, by at most a few workers at once.
//
// Rules:
// - Calls for one icon (window, ID) reach the shell in the order they were
//   queued. Calls for different icons keep no order among themselves: while
//   one worker makes (or waits to make) one icon's call, another goes on with
//   the next icon's.
// - The queuing thread never waits on the shell and never sleeps: a call's
//   delay is waited out by the worker that makes it, counted from the moment
//   the call was queued. A due call of another icon goes first.
// - At most kMaxWorkers threads make calls at once, whatever the number of
//   icons: a sweep that removes hundreds of icons in one pass would otherwise
//   start them all together, and since the hook reports each call back to the
//   list's window, every other program's report would wait behind them.
// - A direct call (CallNow) never overtakes a call queued before it for the
//   same icon: it makes that icon's queued calls first, on the calling thread
//   and without their delays, and waits for one that a worker is making.
//   That wait answers the messages sent to the calling thread (a worker's
//   call may be waiting for its report to be answered there); make direct
//   calls only with the hook off all the same, as the wait is then short.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/notify_records.h"
#include "platform/platform.h"

namespace corvelle {

// One Shell_NotifyIconA call with `data`; its success. After a successful
// add, a `notifyVersion` above 0 is declared for the icon at once, so that
// the notification area talks to its owner in the form the owner chose.
bool NotifyAndDeclareVersion(IShell& shell, std::uint32_t message, const NotifyIconData& data,
                             std::uint32_t notifyVersion);

class NotifyCallQueue {
 public:
  static constexpr std::size_t kMaxWorkers = 2;

  // The one queue of the platform's shell, made on first use and kept by the
  // shell, so that every icon of the process shares its order and its
  // workers. Only the user-interface thread may ask for it.
  static NotifyCallQueue& Of(Platform& platform);

  // Without `timers`, delays are not waited. A direct call that waits for a
  // worker runs `answerSent` every few milliseconds; without it, the wait
  // answers nothing. The shell and the timers must outlive every worker, as
  // they must for any notify worker.
  explicit NotifyCallQueue(IShell& shell, ITimers* timers = nullptr,
                           std::function<void()> answerSent = {});
  NotifyCallQueue(const NotifyCallQueue&) = delete;
  NotifyCallQueue& operator=(const NotifyCallQueue&) = delete;

  // Queues one call on a copy of `data` (after an add, `notifyVersion` is
  // declared as NotifyAndDeclareVersion does), to be made no sooner than
  // `delayMs` from now; starts a worker when fewer than kMaxWorkers run.
  // Queued calls are made even after the queue is gone.
  void Push(std::uint32_t message, const NotifyIconData& data, std::uint32_t notifyVersion = 0,
            std::uint32_t delayMs = 0);

  // Makes the call on the calling thread once every call queued for the same
  // icon before it has been made (see the rules above); the call's success.
  // Its exceptions reach the caller; those of the queued calls made first
  // are dropped, as a worker would drop them.
  // `data` is a copy: a report of a call made here may destroy its icon.
  bool CallNow(std::uint32_t message, NotifyIconData data, std::uint32_t notifyVersion = 0);

  // Workers started and not yet finished.
  std::size_t Running() const;
  // Calls queued and not yet taken.
  std::size_t Queued() const;

 private:
  struct Call {
    std::uint32_t message = 0;
    NotifyIconData data;
    std::uint32_t notifyVersion = 0;
    std::uint32_t delayMs = 0;
    std::uint32_t queuedAt = 0;  // tick count
  };
  using Key = std::pair<WindowHandle, std::uint32_t>;
  // One icon's calls. A busy lane has a call being made (or waited for) by
  // `maker`; nobody else takes from it meanwhile.
  struct Lane {
    std::deque<Call> calls;
    bool busy = false;
    std::thread::id maker;
  };
  struct State {
    mutable std::mutex mutex;
    std::condition_variable laneFreed;
    std::map<Key, Lane> lanes;
    // The icons whose lanes have calls and are not busy, in the order they
    // became so: each icon gets its turn.
    std::deque<Key> ready;
    std::size_t queued = 0;
    std::size_t running = 0;
  };
  class Ticket;

  // Counts a worker in when an icon's calls wait and fewer than kMaxWorkers
  // run; under the lock. StartWorker then starts it.
  static bool TakeWorkerPlace(State& state);
  void StartWorker();
  static void Drain(IShell& shell, ITimers* timers, State& state);
  // Finishes `key`'s turn: frees its lane, queues it again when calls came
  // meanwhile, and wakes a direct call waiting for it. Under the lock.
  static void FreeLane(State& state, const Key& key);

  IShell& shell_;
  ITimers* timers_;
  std::function<void()> answerSent_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace corvelle
