/*
 * Runs a two-step timer for a first page that never loads. After one FAILSAFE_TIER_DELAY, if
 * online, it deletes the session file and points the main window at the sign-in page. After a
 * second delay, if still online and not loaded, it shows an error on the splash. Each step ends
 * the task if the page has loaded, and is skipped while offline.
 */
#include "windows/stuck_window_failsafe.hpp"

#include <filesystem>
#include <string_view>

#include "lib/log.hpp"
#include "splash_progress/splash_progress.hpp"
#include "windows/last_session.hpp"
#include "windows/main_window.hpp"
#include "windows/one_line_scripts.hpp"

namespace shell {
namespace {

// Removing the session file stops a saved page from being chosen again. A missing file or any
// removal error is ignored.
void reset_main_window(platform::App& app, const std::string& sign_in_url) {
  if (auto path = session_file_path(app)) {
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
  }
  if (auto main = main_window(app)) {
    (void)main->show();
    (void)main->set_focus();
    (void)replace_page(*main, sign_in_url);
  }
}

}  // namespace

platform::Task<> run_stuck_window_failsafe(platform::AppHandle app, std::string sign_in_url,
                                           PageLoadedFlag page_loaded) {
  auto& runtime = app->runtime();

  co_await runtime.sleep_for(FAILSAFE_TIER_DELAY);
  if (page_loaded->load()) co_return;
  if (is_online(*app)) {
    append_log(
        "[vq-desktop] Stuck-window failsafe tier 1: clearing session file + reloading main to "
        "default URL");
    // The splash stays up: the swap still comes from the page-load hook.
    reset_main_window(*app, sign_in_url);
  } else {
    append_log(
        "[vq-desktop] Stuck-window failsafe tier 1 skipped — known offline; leaving splash's "
        "\"Waiting for connection…\" up");
  }

  // The second delay counts from the end of the first step, not from the task's start.
  co_await runtime.sleep_for(FAILSAFE_TIER_DELAY);
  if (page_loaded->load()) co_return;
  if (!is_online(*app)) {
    append_log(
        "[vq-desktop] Stuck-window failsafe tier 2 skipped — still offline; leaving splash's own "
        "waiting message in place");
    // Offline, the task ends without the error, and the splash keeps its own waiting message.
    co_return;
  }
  append_log(
      "[vq-desktop] Stuck-window failsafe tier 2: page-load still hasn't fired; surfacing error on "
      "splash");
  (void)emit_splash_progress(
      *app,
      {"error", "Can’t reach the app. Check your connection, or click Retry to reset and reload."});
}

}  // namespace shell
