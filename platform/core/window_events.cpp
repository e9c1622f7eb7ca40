#include "platform/core/window_events.hpp"

namespace platform {

void WindowEventHandlers::add(WindowEventHandler handler) {
  if (!handler) return;
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::make_shared<WindowEventHandler>(std::move(handler)));
}

void WindowEventHandlers::dispatch(const WindowEvent& event) const {
  std::vector<std::shared_ptr<WindowEventHandler>> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  // A handler may add another one, or act on its window, in its turn.
  for (const auto& handler : handlers) (*handler)(event);
}

bool WindowEventHandlers::close_allowed() const {
  const WindowEvent event{CloseRequested{}};
  dispatch(event);
  return !std::get<CloseRequested>(event).close_prevented();
}

void WindowEventHandlers::clear() {
  std::vector<std::shared_ptr<WindowEventHandler>> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(handlers_);
  }
  // Released outside the lock: a handler's captures may end up here again.
}

}  // namespace platform
