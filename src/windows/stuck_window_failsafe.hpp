#pragma once

#include <chrono>
#include <string>

#include "lib/managed_state.hpp"
#include "platform/core/app.hpp"

namespace shell {

// Each tier waits this long after the one before (the first after the start).
inline constexpr std::chrono::seconds FAILSAFE_TIER_DELAY{20};

// When no page has loaded 20 s after its start, resets the main
// window to `sign_in_url` and forgets the last session; 20 s later it puts an
// error on the splash. Each tier holds back while the host is known offline.
platform::Task<> run_stuck_window_failsafe(platform::AppHandle app, std::string sign_in_url,
                                           PageLoadedFlag page_loaded);

}  // namespace shell
