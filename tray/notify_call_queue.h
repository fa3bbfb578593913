#pragma once
// Notify-icon calls in other programs' names, made off the user-interface
// thread by at most a few workers at once. Workers take the calls in the
// order they were queued; two calls taken by two workers may reach the shell
// in either order.
//
// The dead-owner sweep may remove hundreds of icons in one pass (a program
// that added many and ended). One worker per call would start them all at
// once, and since the hook reports each call back to the list's window,
// every other program's report would wait behind them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/notify_records.h"
#include "platform/shell.h"

namespace corvelle {

class NotifyCallQueue {
 public:
  static constexpr std::size_t kMaxWorkers = 2;

  // The shell must outlive every worker, as it must for any notify worker.
  explicit NotifyCallQueue(IShell& shell);
  NotifyCallQueue(const NotifyCallQueue&) = delete;
  NotifyCallQueue& operator=(const NotifyCallQueue&) = delete;

  // Queues one call on a copy of `data`; starts a worker when fewer than
  // kMaxWorkers run. Queued calls are made even after the queue is gone.
  void Push(std::uint32_t message, const NotifyIconData& data);

  // Workers started and not yet finished.
  std::size_t Running() const;

 private:
  struct Call {
    std::uint32_t message;
    NotifyIconData data;
  };
  struct State {
    mutable std::mutex mutex;
    std::deque<Call> calls;
    std::size_t running = 0;
  };
  class Ticket;

  static void Drain(IShell& shell, State& state);

  IShell& shell_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace corvelle
