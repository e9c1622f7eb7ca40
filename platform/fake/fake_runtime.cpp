/*
 * Keeps a virtual clock and a queue of work that runs only when a test drives it through
 * run_until_idle() or advance(). Entries are keyed by deadline and then by a sequence number, so
 * entries due at the same instant run in the order they were added. Spawned work is queued at
 * Instant::min(), ahead of every timer. Each step runs on the driving thread outside the mutex, so
 * a step may queue more work or call pass_time(). The first failure a task reports is kept and
 * rethrown once the driving call finishes.
 */
#include "platform/fake/fake_runtime.hpp"

#include <algorithm>

namespace platform::fake {

// The clock starts a day past the clock's zero, and elapsed() measures from that point, so it
// starts at zero.
FakeRuntime::FakeRuntime() : epoch_(Instant{} + std::chrono::hours(24)), now_(epoch_) {}

FakeRuntime::~FakeRuntime() { drop_pending(); }

void FakeRuntime::drop_pending() {
  // Tasks still waiting are destroyed with their entries, outside the lock.
  decltype(entries_) dropped;
  // `dropped` is declared before the lock, so it is destroyed after the lock is released.
  std::lock_guard lock(mutex_);
  dropped.swap(entries_);
}

Instant FakeRuntime::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void FakeRuntime::spawn(std::function<void()> work) {
  add(Instant::min(), [this, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      task_failed(std::current_exception());
    }
  });
}

void FakeRuntime::run_at(Instant deadline, std::function<void()> step) {
  add(deadline, std::move(step));
}

void FakeRuntime::add(Instant deadline, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  // The increasing sequence keeps keys unique when deadlines are equal.
  entries_.emplace(std::pair(deadline, sequence_++), std::move(work));
}

void FakeRuntime::task_failed(std::exception_ptr failure) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = failure;
}

bool FakeRuntime::run_next(Instant until) {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex_);
    const auto first = entries_.begin();
    // An entry due exactly at `until` still runs.
    if (first == entries_.end() || first->first.first > until) return false;
    // The clock never moves backwards, even for work queued at Instant::min() or for an overdue
    // deadline.
    now_ = std::max(now_, first->first.first);
    work = std::move(first->second);
    entries_.erase(first);
  }
  // This runs outside the lock, so the step may call add(), now() or pass_time() without
  // deadlocking.
  work();
  return true;
}

void FakeRuntime::run_until_idle() {
  // A step that drives the clock itself (through the backend's run) finds
  // the outer loop already at work.
  {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
  }
  // now() is read again on every pass, so work a step queues for now, or time it passes, is picked
  // up in the same loop.
  while (run_next(now())) {
  }
  std::lock_guard lock(mutex_);
  running_ = false;
  // Only the first failure is rethrown, and it is cleared so the next call starts clean.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void FakeRuntime::advance(Duration delay) {
  const Instant target = now() + delay;
  {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
  }
  while (run_next(target)) {
  }
  std::lock_guard lock(mutex_);
  // For example, advance(20s) from T runs an entry at T+5s with the clock at T+5s, leaves one at
  // T+30s queued, and ends at T+20s. If a step passed time beyond the target, the later time is
  // kept.
  now_ = std::max(now_, target);
  running_ = false;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void FakeRuntime::pass_time(Duration delay) {
  std::lock_guard lock(mutex_);
  now_ += delay;
}

std::size_t FakeRuntime::pending_entries() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace platform::fake
