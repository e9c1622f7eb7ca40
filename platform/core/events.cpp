/*
 * Checks event names and keeps the bus of native listeners. listen validates the name and stores
 * the listener under a fresh id, unlisten drops it by id, and dispatch calls each listener whose
 * name equals the event's.
 */
#include "platform/core/events.hpp"

#include <algorithm>

namespace platform {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Result<ListenerId> EventBus::listen(std::string_view name, Listener listener) {
  if (!is_valid_event_name(name)) return Error{"invalid event name: " + std::string(name)};
  std::lock_guard lock(mutex_);
  // Ids start at 1 and only grow, so no id is handed out twice.
  ListenerId id = next_id_++;
  entries_.push_back({id, std::string(name), std::make_shared<Listener>(std::move(listener))});
  return id;
}

void EventBus::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  // An unknown id, or one already removed, erases nothing.
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void EventBus::dispatch(const Event& event) const {
  std::vector<std::shared_ptr<Listener>> matching;
  {
    std::lock_guard lock(mutex_);
    // Matching listeners are copied as shared pointers, so one unlistened during this dispatch
    // still runs in it.
    for (const auto& entry : entries_)
      if (entry.name == event.name) matching.push_back(entry.listener);
  }
  // Outside the lock: a listener may emit or listen in its turn.
  for (const auto& listener : matching) (*listener)(event);
}

}  // namespace platform
