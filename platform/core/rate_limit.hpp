#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/core/runtime.hpp"

namespace platform {

// At most `limit` events within any `period`, by the times the caller
// gives (a runtime's clock, virtual in tests). Safe from any thread.
class RateLimit {
 public:
  RateLimit(std::size_t limit, Duration period) : limit_(limit), period_(period) {}

  // True, and the event counted, when one more fits at `now`.
  bool take(Instant now);

 private:
  const std::size_t limit_;
  const Duration period_;
  std::mutex mutex_;
  // The times of the events counted within the last period, oldest first.
  std::deque<Instant> recent_;
};

}  // namespace platform
