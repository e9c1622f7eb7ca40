/*
 * Names the ways a web process ends and decides how its page comes back after each end.
 */
#include "platform/core/page_recovery.hpp"

namespace platform {

std::string_view describe(WebProcessEnd end) {
  switch (end) {
    case WebProcessEnd::crashed:
      return "crashed";
    case WebProcessEnd::exceeded_memory_limit:
      return "exceeded memory limit";
    case WebProcessEnd::terminated_by_api:
      return "terminated by API";
  }
  return "crashed";
}

PageRecovery PageRecoveryPolicy::ended(Instant now) {
  // With ends at 0s and 30s, the second shows the error page; the first, with no earlier end,
  // reloads.
  const bool repeated = last_end_ && now - *last_end_ < REPEATED_END_SPAN;
  last_end_ = now;
  return repeated ? PageRecovery::error_page : PageRecovery::reload;
}

}  // namespace platform
