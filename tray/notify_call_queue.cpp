#include "tray/owned_tray_icon_sweep.h"

#include <utility>

namespace corvelle {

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

NotifyCallQueue::NotifyCallQueue(IShell& shell) : shell_(shell) {}

void NotifyCallQueue::Push(std::uint32_t message, const NotifyIconData& data) {
  {
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back({message, data});
    if (state_->running >= kMaxWorkers) return;
    ++state_->running;
  }
  auto ticket = std::make_shared<Ticket>(state_);
  IShell& shell = shell_;
  shell_.StartWorker([&shell, ticket] {
    Drain(shell, ticket->state());
    ticket->Done();
  });
}

std::size_t NotifyCallQueue::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

void NotifyCallQueue::Drain(IShell& shell, State& state) {
  for (;;) {
    Call call;
    {
      std::lock_guard lock(state.mutex);
      if (state.calls.empty()) {
        // Given back under the same lock that found the queue empty: a call
        // pushed after this starts a worker of its own.
        --state.running;
        return;
      }
      call = state.calls.front();
      state.calls.pop_front();
    }
    try {
      shell.NotifyIcon(call.message, call.data);
    } catch (...) {
      // Its outcome is never observed; the next call goes on.
    }
  }
}

}  // namespace corvelle
