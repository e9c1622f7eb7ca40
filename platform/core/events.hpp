#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.hpp"
#include "platform/base/result.hpp"
#include "platform/core/event_listener.hpp"

namespace platform {

struct Event {
  std::string name;
  Json payload;
};

// Event names: letters, digits and "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);

// Native listeners. They run on the emitting thread, outside the lock.
class EventBus {
 public:
  Result<ListenerId> listen(std::string_view name, Listener listener);
  void unlisten(ListenerId id);
  void dispatch(const Event& event) const;

 private:
  struct Entry {
    ListenerId id;
    std::string name;
    std::shared_ptr<Listener> listener;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  ListenerId next_id_ = 1;
};

}  // namespace platform
