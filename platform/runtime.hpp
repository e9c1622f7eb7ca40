#pragma once

#include <chrono>
#include <functional>

namespace platform {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = std::chrono::nanoseconds;

// The asynchronous runtime: detached tasks on worker threads, and timers.
// A task sleeps by blocking its own worker; the fake backend runs the same
// tasks in virtual time, so a task reads top to bottom as its schedule.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // The monotonic clock of this runtime (virtual in tests).
  virtual Instant now() const = 0;

  // Runs `task` on a worker. Nothing joins it.
  virtual void spawn(std::function<void()> task) = 0;

  // Called from a task: returns once `deadline` has passed.
  virtual void sleep_until(Instant deadline) = 0;

  void sleep_for(Duration delay) { sleep_until(now() + delay); }
};

}  // namespace platform
