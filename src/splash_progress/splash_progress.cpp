/*
 * Sends progress messages to the splash window on a timer until the first page loads.
 * run_splash_progress sleeps until each schedule step's offset from its own start, checks
 * splash_still_waiting, and only then emits the step. After the schedule, it repeats the last step
 * every SPLASH_PROGRESS_REPEAT. The task ends as soon as the page has loaded or the splash window
 * is gone.
 */
#include "splash_progress/splash_progress.hpp"

#include "platform/base/json.hpp"
#include "windows/main_window.hpp"

namespace shell {

platform::Task<> run_splash_progress(platform::AppHandle app, PageLoadedFlag page_loaded) {
  auto& runtime = app->runtime();
  // Absolute deadlines: a late step does not push the later ones back.
  const platform::Instant start = runtime.now();
  for (const auto& step : splash_progress_schedule) {
    co_await runtime.sleep_until(start + step.offset);
    // The check runs after each sleep, so no message is sent once the page has loaded or the
    // splash has closed during the wait.
    if (!splash_still_waiting(*app, page_loaded)) co_return;
    (void)emit_splash_progress(*app, {step.stage, step.message});
  }
  // Each repeat comes 20 s after the one before it, so "waiting_offline" is sent at about 10 s,
  // then at 30 s, 50 s and so on.
  const auto& last = splash_progress_schedule.back();
  for (;;) {
    co_await runtime.sleep_for(SPLASH_PROGRESS_REPEAT);
    if (!splash_still_waiting(*app, page_loaded)) co_return;
    (void)emit_splash_progress(*app, {last.stage, last.message});
  }
}

bool splash_still_waiting(const platform::App& app, const PageLoadedFlag& page_loaded) {
  return !page_loaded->load() && app.get_window(SPLASH_LABEL).has_value();
}

platform::Result<void> emit_splash_progress(platform::App& app, const SplashProgress& progress) {
  return app.emit(SPLASH_PROGRESS_EVENT,
                  platform::Json{{"stage", progress.stage}, {"message", progress.message}});
}

}  // namespace shell
