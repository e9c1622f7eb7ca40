/*
 * Performs the one-time setup of the running application. It builds the menu, tray and shortcut,
 * then sets the log handle and first URL, then creates the splash and main windows, and last
 * starts the background tasks that share one page-loaded flag. A failure of the menu, the tray or
 * either window ends setup with that error, before anything after it runs.
 */
#include "lib/setup.hpp"

#include "commands/app_menu.hpp"
#include "commands/global_shortcut.hpp"
#include "commands/tray.hpp"
#include "deep_link/deep_link.hpp"
#include "lib/log.hpp"
#include "network/connectivity_monitor.hpp"
#include "splash_progress/splash_progress.hpp"
#include "windows/first_page.hpp"
#include "windows/stuck_window_failsafe.hpp"
#include "windows/window_events.hpp"
#include "windows/windows.hpp"
#include "zoom/zoom_level.hpp"

namespace shell {

platform::Result<void> setup_app(platform::App& app) {
  const platform::AppHandle handle = app.handle();

  if (auto r = build_app_menu(app); !r) return r;
  if (auto r = build_tray(app); !r) return r;
  register_global_shortcut(app);
  // The event name is a constant: registering it cannot fail.
  (void)listen_deep_links(app);

  // Must come before append_log below, because append_log drops every line until set_app_handle
  // has stored the handle.
  set_app_handle(handle);
  const auto first_url = resolve_initial_url(app);
  append_log("[vq-desktop] Shell starting up");

  // One flag shared by the main window, splash progress, the network-online listener and the
  // stuck-window failsafe; it starts false.
  auto page_loaded = std::make_shared<std::atomic<bool>>(false);
  auto splash = build_splash_window(app);
  if (!splash) return splash.error();
  auto main = build_main_window(app, first_url, page_loaded);
  if (!main) return main.error();
  // Whatever shows the main window before the swap, the splash's messages
  // and its Retry stay in sight.
  (void)splash->stay_above(*main);

  recenter_if_off_screen(*main);
  if (auto theme = main->theme()) (void)emit_theme_change(app, *theme);
  install_window_handlers(app, *main);

  // These tasks are spawned only after both windows exist, because they act on them through the
  // handle.
  app.runtime().spawn(run_splash_progress(handle, page_loaded));
  listen_network_online(app, page_loaded);
  app.runtime().spawn(run_stuck_window_failsafe(handle, sign_in_url(), page_loaded));
  start_network_monitor(handle);

  restore_zoom(app);
  return platform::ok();
}

}  // namespace shell
