#include "tray/notify_call_queue.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace corvelle {

bool NotifyAndDeclareVersion(IShell& shell, std::uint32_t message, const NotifyIconData& data,
                             std::uint32_t notifyVersion) {
  const bool result = shell.NotifyIcon(message, data);
  if (result && message == nim::NIM_ADD && notifyVersion > 0) {
    shell.SetNotifyVersion(data.hWnd, data.uID, notifyVersion);
  }
  return result;
}

// A started worker's place among the running ones. Given back when the
// worker has drained the queue, or when its work is dropped without running
// (no thread could be made), so that the queue never waits for a worker
// that does not exist.
class NotifyCallQueue::Ticket {
 public:
  explicit Ticket(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~Ticket() {
    if (done_) return;
    std::lock_guard lock(state_->mutex);
    --state_->running;
  }
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;

  State& state() { return *state_; }
  void Done() { done_ = true; }

 private:
  std::shared_ptr<State> state_;
  bool done_ = false;
};

NotifyCallQueue& NotifyCallQueue::Of(Platform& platform) {
  std::shared_ptr<NotifyCallQueue>& kept = platform.shell.notifyCalls;
  if (!kept) {
    IWindows& windows = platform.windows;
    kept = std::make_shared<NotifyCallQueue>(platform.shell, &platform.timers,
                                             [&windows] { windows.AnswerSentMessages(); });
  }
  return *kept;
}

NotifyCallQueue::NotifyCallQueue(IShell& shell, ITimers* timers, std::function<void()> answerSent)
    : shell_(shell), timers_(timers), answerSent_(std::move(answerSent)) {}

void NotifyCallQueue::Push(std::uint32_t message, const NotifyIconData& data,
                           std::uint32_t notifyVersion, std::uint32_t delayMs) {
  {
    std::lock_guard lock(state_->mutex);
    const Key key{data.hWnd, data.uID};
    Lane& lane = state_->lanes[key];
    const std::uint32_t now = delayMs > 0 && timers_ ? timers_->TickCount() : 0;
    lane.calls.push_back({message, data, notifyVersion, timers_ ? delayMs : 0, now});
    ++state_->queued;
    if (!lane.busy && lane.calls.size() == 1) state_->ready.push_back(key);
    if (!TakeWorkerPlace(*state_)) return;
  }
  StartWorker();
}

bool NotifyCallQueue::TakeWorkerPlace(State& state) {
  if (state.ready.empty() || state.running >= kMaxWorkers) return false;
  ++state.running;
  return true;
}

void NotifyCallQueue::StartWorker() {
  std::shared_ptr<Ticket> ticket;
  try {
    ticket = std::make_shared<Ticket>(state_);
  } catch (...) {
    std::lock_guard lock(state_->mutex);
    --state_->running;
    throw;
  }
  IShell& shell = shell_;
  ITimers* timers = timers_;
  shell_.StartWorker([&shell, timers, ticket] {
    Drain(shell, timers, ticket->state());
    ticket->Done();
  });
}

bool NotifyCallQueue::CallNow(std::uint32_t message, NotifyIconData data,
                              std::uint32_t notifyVersion) {
  const Key key{data.hWnd, data.uID};
  const std::thread::id self = std::this_thread::get_id();
  std::deque<Call> earlier;
  bool claimed = false;
  {
    std::unique_lock lock(state_->mutex);
    const auto laneFree = [&] {
      const auto it = state_->lanes.find(key);
      return it == state_->lanes.end() || !it->second.busy || it->second.maker == self;
    };
    if (!answerSent_) {
      state_->laneFreed.wait(lock, laneFree);
    } else {
      // The worker's call may be waiting for its report to be answered on
      // this very thread.
      constexpr std::chrono::milliseconds kAnswerStep{5};
      while (!state_->laneFreed.wait_for(lock, kAnswerStep, laneFree)) {
        lock.unlock();
        answerSent_();
        lock.lock();
      }
    }
    Lane& lane = state_->lanes[key];
    // A busy lane here is this thread's own, further up the stack (a report
    // handled while its call is made): waiting would never end, and the
    // call made now comes after the one under way, as it was made.
    if (!lane.busy) {
      earlier.swap(lane.calls);
      state_->queued -= earlier.size();
      const auto at = std::find(state_->ready.begin(), state_->ready.end(), key);
      if (at != state_->ready.end()) state_->ready.erase(at);
      lane.busy = true;
      lane.maker = self;
      claimed = true;
    }
  }
  // Calls queued meanwhile for this icon wait for the lane; when it is
  // free again, a worker takes them.
  struct Release {
    NotifyCallQueue& queue;
    const Key& key;
    bool claimed;
    ~Release() {
      if (!claimed) return;
      {
        std::lock_guard lock(queue.state_->mutex);
        FreeLane(*queue.state_, key);
        if (!TakeWorkerPlace(*queue.state_)) return;
      }
      try {
        queue.StartWorker();
      } catch (...) {
        // Its place is given back; the next call queued starts one.
      }
    }
  } release{*this, key, claimed};
  for (const Call& call : earlier) {
    try {
      NotifyAndDeclareVersion(shell_, call.message, call.data, call.notifyVersion);
    } catch (...) {
      // As on a worker: its outcome is never observed.
    }
  }
  return NotifyAndDeclareVersion(shell_, message, data, notifyVersion);
}

std::size_t NotifyCallQueue::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

std::size_t NotifyCallQueue::Queued() const {
  std::lock_guard lock(state_->mutex);
  return state_->queued;
}

void NotifyCallQueue::FreeLane(State& state, const Key& key) {
  const auto it = state.lanes.find(key);
  if (it == state.lanes.end()) return;
  Lane& lane = it->second;
  lane.busy = false;
  lane.maker = {};
  if (lane.calls.empty()) {
    state.lanes.erase(it);
  } else {
    state.ready.push_back(key);
  }
  state.laneFreed.notify_all();
}

void NotifyCallQueue::Drain(IShell& shell, ITimers* timers, State& state) {
  for (;;) {
    Key key;
    Call call;
    std::uint32_t wait = 0;
    {
      std::lock_guard lock(state.mutex);
      if (state.ready.empty()) {
        // Given back under the same lock that found nothing to do: a call
        // queued after this starts a worker of its own.
        --state.running;
        return;
      }
      // The first icon whose next call is due; when none is, the one due
      // soonest, which this worker then waits for.
      std::size_t pick = 0;
      std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
      std::uint32_t now = 0;
      bool nowRead = false;
      for (std::size_t i = 0; i < state.ready.size() && least > 0; ++i) {
        const Call& next = state.lanes.at(state.ready[i]).calls.front();
        std::uint32_t left = 0;
        if (next.delayMs > 0) {
          if (!nowRead) now = timers->TickCount();
          nowRead = true;
          const std::uint32_t waited = now - next.queuedAt;  // modulo 2^32: wraps safely
          left = waited >= next.delayMs ? 0 : next.delayMs - waited;
        }
        if (left < least) {
          least = left;
          pick = i;
        }
      }
      key = state.ready[pick];
      state.ready.erase(state.ready.begin() + static_cast<std::ptrdiff_t>(pick));
      Lane& lane = state.lanes.at(key);
      lane.busy = true;
      lane.maker = std::this_thread::get_id();
      call = std::move(lane.calls.front());
      lane.calls.pop_front();
      --state.queued;
      wait = least;
    }
    try {
      if (wait > 0) timers->Sleep(wait);
      NotifyAndDeclareVersion(shell, call.message, call.data, call.notifyVersion);
    } catch (...) {
      // Its outcome is never observed; the next call goes on.
    }
    std::lock_guard lock(state.mutex);
    FreeLane(state, key);
  }
}

}  // namespace corvelle
