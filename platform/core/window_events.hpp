#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/window.hpp"

namespace platform {

// The event handlers of one window, for the backends. Handlers may be added
// from any thread; they run on the thread that dispatches, outside the lock,
// in the order they were added.
class WindowEventHandlers {
 public:
  void add(WindowEventHandler handler);
  void dispatch(const WindowEvent& event) const;
  // Asks every handler; true when none of them prevented the close.
  bool close_allowed() const;
  // A destroyed window has no events left: its handlers, and whatever they
  // hold (the window itself, often), go.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<WindowEventHandler>> handlers_;
};

}  // namespace platform
