#pragma once

#include <array>
#include <chrono>
#include <string>

#include "lib/managed_state.hpp"
#include "platform/core/app.hpp"

namespace shell {

inline constexpr char SPLASH_PROGRESS_EVENT[] = "vq://splash-progress";

// The payload of vq://splash-progress.
struct SplashProgress {
  std::string stage;
  std::string message;
};

struct SplashProgressStep {
  std::chrono::milliseconds offset;  // from the task's start
  const char* stage;
  const char* message;
};

// The name the documented interface gives.
// NOLINTNEXTLINE(readability-identifier-naming)
inline constexpr std::array<SplashProgressStep, 4> splash_progress_schedule{{
    {std::chrono::milliseconds(400), "connecting", "Connecting…"},
    {std::chrono::seconds(3), "loading", "Still loading…"},
    {std::chrono::seconds(6), "slow", "Slow response — hang tight."},
    {std::chrono::seconds(10), "waiting_offline", "Waiting for connection…"},
}};

// After the schedule, its last record comes again this often.
inline constexpr std::chrono::seconds SPLASH_PROGRESS_REPEAT{20};

// Walks the schedule, then repeats its last record, until the first page has
// loaded or the splash is gone.
platform::Task<> run_splash_progress(platform::AppHandle app, PageLoadedFlag page_loaded);

// No page has loaded and the splash window is still there.
bool splash_still_waiting(const platform::App& app, const PageLoadedFlag& page_loaded);

platform::Result<void> emit_splash_progress(platform::App& app, const SplashProgress& progress);

}  // namespace shell
