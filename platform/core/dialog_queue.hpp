#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// The dialogs of each window, shown one at a time as browsers show them:
// the next once the one before has closed. At most `max_waiting` wait
// behind the one shown; more are refused, so that a page that asks in a
// loop cannot bury the desktop. Safe from any thread.
class DialogQueue : public std::enable_shared_from_this<DialogQueue> {
 public:
  // Shows one dialog and calls `closed` once it has closed (a second call
  // does nothing).
  using Show = std::function<void(std::function<void()> closed)>;

  explicit DialogQueue(std::size_t max_waiting) : max_waiting_(max_waiting) {}

  // Runs `show` now when the window shows none of this queue's dialogs, or
  // later in turn; false, dropping it, when too many wait already.
  bool add(const std::string& window_label, Show show);

 private:
  // The window's dialog closed: the next one, if any, is shown.
  void next(const std::string& window_label);
  void run(const std::string& window_label, Show& show);

  struct Line {
    std::deque<Show> waiting;
  };
  const std::size_t max_waiting_;
  std::mutex mutex_;
  // Windows that show a dialog, with the ones that wait.
  std::map<std::string, Line, std::less<>> lines_;
};

}  // namespace platform
