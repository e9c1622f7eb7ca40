/*
 * Implements the page's commands that act on the main window, on exit and on the deep link kept
 * from a cold start. Each looks the window up with require_main_window, returns the first failure
 * as its error and resolves with null on success. Reload also starts a delayed task that reveals
 * the main window if the splash is still open after the grace period. Clearing the cache reloads
 * only from the clearing's callback.
 */
#include "commands/page_commands.hpp"

#include <chrono>

#include "deep_link/deep_link.hpp"
#include "lib/log.hpp"
#include "platform/core/command_args.hpp"
#include "windows/main_window.hpp"
#include "windows/one_line_scripts.hpp"

namespace shell {
namespace {

constexpr auto ESCAPE_HATCH_GRACE = std::chrono::seconds(6);

}  // namespace

CommandResult vq_print(platform::App& app, const platform::CommandCall&) {
  auto main = require_main_window(app);
  if (!main) return main.error();
  if (auto r = main->print(); !r) return r.error();
  return platform::Json(nullptr);
}

CommandResult vq_clear_cache(platform::App& app, const platform::CommandCall&) {
  auto main = require_main_window(app);
  if (!main) return main.error();
  // The reload waits for the clearing: a page loaded before it ends would
  // find the old data, and lose what it wrote meanwhile.
  auto reload = [main = *main](platform::Result<void> cleared) {
    // A failed clearing is logged, but the page is still reloaded.
    if (!cleared) append_log("[vq-desktop] Clear cache failed: " + cleared.error().message);
    (void)reload_page(main);
  };
  // The command resolves once the clearing has started, before it finishes and before the reload
  // runs.
  if (auto r = main->clear_browsing_data(reload); !r) return r.error();
  return platform::Json(nullptr);
}

CommandResult vq_reload_main(platform::App& app, const platform::CommandCall&) {
  auto main = require_main_window(app);
  if (!main) return main.error();
  if (auto r = reload_page(*main); !r) return r.error();
  // The task starts only after the reload request succeeded. It holds an application handle rather
  // than the reference, so it outlives this call.
  app.runtime().spawn(run_retry_escape_hatch(app.handle()));
  return platform::Json(nullptr);
}

platform::Task<> run_retry_escape_hatch(platform::AppHandle app) {
  co_await app->runtime().sleep_for(ESCAPE_HATCH_GRACE);
  // A closed splash means the page reported its load in time, so nothing is done.
  if (!app->get_window(SPLASH_LABEL)) co_return;
  append_log(
      "[vq-desktop] Retry escape hatch: page-load did not fire within grace; revealing main "
      "window");
  if (auto main = main_window(*app)) {
    (void)main->show();
    (void)main->set_focus();
  }
  // The splash is closed only after the main window was shown and focused.
  if (auto splash = app->get_window(SPLASH_LABEL)) (void)splash->close();
}

CommandResult vq_request_exit(platform::App& app, const platform::CommandCall&) {
  // A destroy, not a close: the main window's close handler only hides it.
  if (auto main = main_window(app)) (void)main->destroy();
  // Exit is reached even when no main window exists.
  app.exit(0);
  return platform::Json(nullptr);
}

CommandResult vq_set_badge(platform::App& app, const platform::CommandCall& call) {
  // Bad arguments fail before the window is looked up.
  auto count = platform::args::optional_integer(call.args, call.name, "count");
  if (!count) return count.error();
  auto main = require_main_window(app);
  if (!main) return main.error();
  if (auto r = main->set_badge_count(*count); !r) return r.error();
  return platform::Json(nullptr);
}

CommandResult vq_take_pending_deep_link(platform::App& app, const platform::CommandCall&) {
  auto path = take_pending_deep_link(app);
  // An empty slot is not an error: the page gets null.
  if (!path) return platform::Json(nullptr);
  append_log("[vq-desktop] Cold-start deep link consumed: " + *path);
  return platform::Json(*path);
}

}  // namespace shell
