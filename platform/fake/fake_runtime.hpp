#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/runtime.hpp"

namespace platform::fake {

// A runtime in virtual time. Tasks run on threads of their own, but one at a
// time and only while the test drives the clock: `advance(20s)` returns once
// every task due by then has run to its next sleep or its end.
class FakeRuntime : public Runtime {
 public:
  FakeRuntime();
  ~FakeRuntime() override;

  Instant now() const override;
  void spawn(std::function<void()> task) override;
  void sleep_until(Instant deadline) override;

  // Runs every ready task until each sleeps or has ended.
  void run_until_idle();
  // Moves the clock forward by `delay`, running each task at its deadline.
  void advance(Duration delay);
  // Tasks spawned and not yet ended.
  std::size_t live_tasks() const;
  // Time elapsed since the runtime was made.
  Duration elapsed() const { return now() - epoch_; }

  struct Task;

 private:
  void run_one(Task& task, std::unique_lock<std::mutex>& lock);
  void thread_main(Task& task);

  const Instant epoch_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  Instant now_;
  std::uint64_t sequence_ = 0;
  bool shutting_down_ = false;
  std::list<Task> tasks_;
  std::deque<Task*> ready_;
  std::exception_ptr failure_;
};

}  // namespace platform::fake
