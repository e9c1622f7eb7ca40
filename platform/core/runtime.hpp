#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>

#include "platform/core/task.hpp"

namespace platform {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = std::chrono::nanoseconds;

// The asynchronous runtime. It runs two kinds of work, each on workers of
// its own, so that neither can take the other's threads:
// - work that may block (a command's body, a callback), spawned as a plain
//   function; it holds a worker until it returns;
// - tasks (Task<>), whose waits are timer entries: a task holds a worker only
//   while it runs between two waits, so a thousand waiting tasks cost a
//   thousand entries and no thread. Long-lived loops are such tasks.
// The fake backend runs the same in virtual time, so a task reads top to
// bottom as its schedule.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // The monotonic clock of this runtime (virtual in tests).
  virtual Instant now() const = 0;

  // Runs `work` on a worker for blocking work. Nothing joins it.
  virtual void spawn(std::function<void()> work) = 0;

  // Starts `task` on a worker for tasks. Nothing joins it.
  void spawn(Task<> task);

  // Awaited in a task: resumes it once `deadline` has passed.
  struct Sleep {
    Runtime& runtime;
    Instant deadline;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept {}
  };
  [[nodiscard]] Sleep sleep_until(Instant deadline) { return {*this, deadline}; }
  [[nodiscard]] Sleep sleep_for(Duration delay) { return {*this, now() + delay}; }

  // Tasks spawned that have neither ended nor been dropped.
  std::size_t live_tasks() const { return live_tasks_.load(); }

 protected:
  // A timer entry: runs `step` on a worker for tasks once `deadline` has
  // passed (at once for one in the past). A step dropped without running
  // destroys its task.
  virtual void run_at(Instant deadline, std::function<void()> step) = 0;
  // A task ended with an exception.
  virtual void task_failed(std::exception_ptr failure) = 0;

 private:
  friend struct RootTask;
  std::atomic<std::size_t> live_tasks_{0};
};

}  // namespace platform
