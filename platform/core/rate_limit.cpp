/*
 * Counts events in a sliding window, dropping times at least one period old first.
 */
#include "platform/core/rate_limit.hpp"

namespace platform {

bool RateLimit::take(Instant now) {
  std::lock_guard lock(mutex_);
  while (!recent_.empty() && now - recent_.front() >= period_) recent_.pop_front();
  if (recent_.size() >= limit_) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace platform
