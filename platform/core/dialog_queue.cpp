/*
 * Keeps, per window label, one line in `lines_`: its presence means that window is showing a
 * queued dialog, and its deque holds the ones waiting. `add` shows at once when the window has no
 * line, and queues otherwise; each dialog's `closed` callback calls `next`, which shows the next
 * in line or removes the line. `run` uses `shared_from_this`, so the queue must be owned by a
 * `shared_ptr`.
 */
#include "platform/core/dialog_queue.hpp"

#include <atomic>

namespace platform {

bool DialogQueue::add(const std::string& window_label, Show show) {
  {
    std::lock_guard lock(mutex_);
    auto [line, first] = lines_.try_emplace(window_label);
    if (!first) {
      // With a limit of 0, every dialog asked for while one is showing is refused.
      if (line->second.waiting.size() >= max_waiting_) return false;
      line->second.waiting.push_back(std::move(show));
      return true;
    }
  }
  // Outside the lock: a dialog that closes at once comes back in here.
  run(window_label, show);
  return true;
}

void DialogQueue::run(const std::string& window_label, Show& show) {
  // The flag makes every call of `closed` after the first do nothing, so one dialog cannot advance
  // the line twice.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The captured pointer keeps the queue alive until the dialog closes.
  show([self = shared_from_this(), window_label, done] {
    if (!done->exchange(true)) self->next(window_label);
  });
}

void DialogQueue::next(const std::string& window_label) {
  Show show;
  {
    std::lock_guard lock(mutex_);
    auto line = lines_.find(window_label);
    if (line == lines_.end()) return;
    // The line is removed only when nothing waits, so the next `add` for this window shows at
    // once.
    if (line->second.waiting.empty()) {
      lines_.erase(line);
      return;
    }
    show = std::move(line->second.waiting.front());
    line->second.waiting.pop_front();
  }
  run(window_label, show);
}

}  // namespace platform
