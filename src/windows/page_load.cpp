/*
 * Reacts to the main window's page loads and ends the splash. handle_main_page_load logs every
 * event. On a finished load while online, it saves the last session, and on the first such load
 * only, it swaps the splash for the main window once MIN_SPLASH_TIME has passed since SplashStart.
 * reload_main_if_not_loaded reloads a page that never loaded, for the network-online listener.
 */
#include "windows/page_load.hpp"

#include "lib/log.hpp"
#include "windows/last_session.hpp"
#include "windows/main_window.hpp"
#include "windows/one_line_scripts.hpp"

namespace shell {

void handle_main_page_load(const platform::AppHandle& app, const PageLoadedFlag& page_loaded,
                           platform::PageLoadEvent kind, const std::string& url) {
  const bool finished = kind == platform::PageLoadEvent::finished;
  print_and_log(std::string("[vq-desktop] Page load event: ") +
                (finished ? "Finished" : "Started") + ", url: " + url);
  // Started events are only logged.
  if (!finished) return;

  // A load that finishes offline leaves page_loaded false, so reload_main_if_not_loaded can still
  // reload the page later.
  if (!is_online(*app)) {
    print_and_log(
        "[vq-desktop] Page load finished while offline — likely the browser's own error page, "
        "not swapping");
    return;
  }
  print_and_log("[vq-desktop] Page load finished, swapping splash");
  // Saved on every finished online load, not only the first, so the session file follows later
  // navigation.
  save_last_session(*app, url);

  // exchange returns the old value, so only the first finished load reaches the swap.
  if (page_loaded->exchange(true)) return;

  const auto* start = app->try_state<SplashStart>();
  if (!start) return swap_splash_for_main(*app);
  // The max clamps a negative elapsed time to zero. If the splash started 250 ms ago, the delay is
  // 350 ms; at 700 ms the swap happens at once.
  const auto elapsed = std::max(platform::Duration::zero(), app->runtime().now() - start->instant);
  if (elapsed >= MIN_SPLASH_TIME) return swap_splash_for_main(*app);
  const platform::Duration delay = MIN_SPLASH_TIME - elapsed;
  // Spawned so that the load handler returns without waiting out the delay.
  app->runtime().spawn(run_delayed_splash_swap(app, delay));
}

void handle_main_web_process_end(platform::WebProcessEnd end, platform::PageRecovery recovery) {
  const std::string line =
      "[vq-desktop] Main page's web process ended (" + std::string(platform::describe(end)) + ")";
  print_and_log(recovery == platform::PageRecovery::reload
                    ? line + " — reloading"
                    : line + " again within a minute — showing the error page");
}

void swap_splash_for_main(platform::App& app) {
  if (auto splash = app.get_window(SPLASH_LABEL)) (void)splash->close();
  if (auto main = main_window(app)) {
    (void)main->show();
    (void)main->set_focus();
  }
}

platform::Task<> run_delayed_splash_swap(platform::AppHandle app, platform::Duration delay) {
  co_await app->runtime().sleep_for(delay);
  swap_splash_for_main(*app);
}

void reload_main_if_not_loaded(platform::App& app, const PageLoadedFlag& page_loaded) {
  // Once a page has loaded, later online events change nothing.
  if (page_loaded->load()) return;
  auto main = main_window(app);
  if (!main) return;
  // A document that has arrived and is still loading (an image that never
  // completes) stays: a reload would take what the user typed, and do so
  // again with every probe. What has not arrived, failed, or ended while
  // the shell was offline, loads anew.
  if (auto state = main->page_load_state();
      state && state->committed && !state->failed && !state->finished)
    return;
  (void)reload_page(*main);
}

}  // namespace shell
