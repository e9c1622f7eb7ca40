#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/runtime.hpp"

namespace platform::fake {

// A runtime in virtual time. Work and the steps of tasks run on the thread
// that drives the clock, one at a time and only while the test drives it:
// `advance(20s)` returns once every step due by then has run. A failure of
// work or of a task is rethrown there.
class FakeRuntime : public Runtime {
 public:
  FakeRuntime();
  ~FakeRuntime() override;

  Instant now() const override;
  void spawn(std::function<void()> work) override;
  using Runtime::spawn;

  // Runs everything that is due until nothing is.
  void run_until_idle();
  // Moves the clock forward by `delay`, running each entry at its deadline.
  void advance(Duration delay);
  // Called by a step: the step takes `delay`, the clock moves on by as much
  // and nothing else runs meanwhile.
  void pass_time(Duration delay);
  // Timer entries and work waiting to run.
  std::size_t pending_entries() const;
  // Drops them all; tasks among them are destroyed.
  void drop_pending();
  // Time elapsed since the runtime was made.
  Duration elapsed() const { return now() - epoch_; }

 protected:
  void run_at(Instant deadline, std::function<void()> step) override;
  void task_failed(std::exception_ptr failure) override;

 private:
  void add(Instant deadline, std::function<void()> work);
  // Runs the first entry due by `until`, moving the clock to its deadline.
  bool run_next(Instant until);

  const Instant epoch_;
  mutable std::mutex mutex_;
  Instant now_;
  std::uint64_t sequence_ = 0;
  bool running_ = false;
  std::map<std::pair<Instant, std::uint64_t>, std::function<void()>> entries_;
  std::exception_ptr failure_;
};

}  // namespace platform::fake
