/*
 * Builds the shell's two windows: a fixed, undecorated splash on embedded content, and a resizable
 * main window that starts hidden on its first external URL. The main window's options wire
 * page-load, web-process-end, new-window and navigation callbacks to handlers defined elsewhere.
 * The page-load, new-window and navigation callbacks hold only a weak reference to the app, so
 * once the app is gone they do nothing or deny. A page's request for a new window opens in place
 * only for web pages on the shell's own hosts; other URLs go to the URL opener. After a restore, a
 * window that no monitor shows enough of is recentered.
 */
#include "windows/windows.hpp"

#include <algorithm>

#include "context/build_config.hpp"
#include "lib/log.hpp"
#include "platform/base/ascii.hpp"
#include "platform/components/url_opener.hpp"
#include "windows/main_window.hpp"
#include "windows/navigation_policy.hpp"
#include "windows/page_load.hpp"
#include "windows/page_script.hpp"

namespace shell {
namespace {

// Pages of the web application are web pages: the embedded pages' scheme,
// files and network shares are none, whatever their host.
bool is_web_scheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

// The splash is built visible; build_splash_window then shows and focuses it again and records
// when it started.
platform::WindowOptions splash_window_options() {
  platform::WindowOptions options;
  options.label = SPLASH_LABEL;
  options.title = WINDOW_TITLE;
  options.content = platform::WebContent::embedded("index.html");
  options.inner_size = {560, 360};
  options.resizable = false;
  options.decorations = false;
  options.visible = true;
  options.centered = true;
  options.background = platform::Rgba{10, 15, 30, 255};
  options.devtools = true;
  return options;
}

platform::WindowOptions main_window_options(const platform::url::Url& first_url,
                                            const platform::AppHandle& app,
                                            const PageLoadedFlag& page_loaded) {
  platform::WindowOptions options;
  options.label = MAIN_LABEL;
  options.title = WINDOW_TITLE;
  options.content = platform::WebContent::external(first_url.href());
  options.inner_size = {1440, 900};
  options.min_inner_size = platform::LogicalSize{1024, 640};
  options.max_inner_size = platform::LogicalSize{2560, 1600};
  options.resizable = true;
  options.maximizable = true;
  options.decorations = true;
  // The main window is built hidden; this file never shows it.
  options.visible = false;
  options.centered = true;
  options.background = platform::Rgba{252, 252, 253, 255};
  options.user_agent = MAIN_USER_AGENT;
  options.menu_bar = true;
  options.devtools = true;
  // The handler holds a weak reference: the window belongs to the app.
  std::weak_ptr<platform::App> weak = app;
  options.on_page_load = [weak, page_loaded](platform::PageLoadEvent kind, const std::string& url) {
    if (auto app = weak.lock()) handle_main_page_load(app, page_loaded, kind, url);
  };
  options.on_web_process_end = handle_main_web_process_end;
  // register_page_script takes the options by value and returns them, so its result replaces them
  // before the last two handlers are set.
  options = register_page_script(std::move(options));
  options.on_new_window = [weak](const std::string& url) {
    auto app = weak.lock();
    return app ? handle_new_window(*app, url) : platform::NewWindowResponse::deny;
  };
  options.on_navigation = [weak](const platform::Navigation& navigation) {
    auto app = weak.lock();
    return app ? handle_main_navigation(*app, navigation) : platform::NavigationResponse::deny;
  };
  return options;
}

// Example: host "Docs.Maker.com" with domain "maker.com" becomes "docs.maker.com" against
// ".maker.com" and matches. The bare "maker.com" is one character shorter than the suffix, fails
// the size test and falls through to the loopback names, so it is refused.
bool is_own_new_window_host(std::string_view host, std::string_view maker_domain) {
  const std::string lower = platform::ascii_lower(host);
  const std::string suffix = "." + platform::ascii_lower(maker_domain);
  if (lower.size() >= suffix.size() && lower.ends_with(suffix)) return true;
  return lower == "localhost" || lower == "127.0.0.1";
}

platform::NewWindowResponse handle_new_window(platform::App& app, const std::string& url) {
  auto parsed = platform::url::Url::parse(url);
  // A URL that fails to parse gets an empty host, but the parsed check below rejects it before
  // that host is looked at.
  const std::string host = parsed ? parsed->hostname() : std::string();
  if (parsed && is_web_scheme(parsed->scheme()) &&
      is_own_new_window_host(host, build_config::MAKER_DOMAIN))
    return platform::NewWindowResponse::allow;
  // Refused (a scheme that may not leave, no main window) or failed: the
  // request is denied all the same, and nothing is logged.
  if (auto main = main_window(app)) (void)platform::open_url(app, *main, url);
  return platform::NewWindowResponse::deny;
}

platform::Result<platform::Window> build_splash_window(platform::App& app) {
  auto window = app.build_window(splash_window_options());
  if (!window) return window;
  (void)window->show();
  (void)window->set_focus();
  // The start time is stored as app state only after a successful build; a failed build returns
  // before it.
  app.manage(SplashStart{app.runtime().now()});
  append_log("[vq-desktop] Splash window created");
  return window;
}

platform::Result<platform::Window> build_main_window(platform::App& app,
                                                     const platform::url::Url& first_url,
                                                     const PageLoadedFlag& page_loaded) {
  // app.handle() supplies the shared handle that the options' callbacks keep only as a weak
  // reference.
  auto window = app.build_window(main_window_options(first_url, app.handle(), page_loaded));
  if (!window) return window;
  append_log("[vq-desktop] Main window builder returned Ok — webview controller creation queued");
  return window;
}

// Example: a monitor at (0,0) sized 1920x1080, and a window at (1850,100) sized 800x600. The width
// overlap is min(2650,1920) − max(1850,0) = 70, which is under 120, so the window is off-screen.
// At x=1780 the overlap is 140, and the height overlap is min(700,1080) − max(100,0) = 600 ≥ 40,
// so it counts as on-screen.
bool is_on_screen(platform::PhysicalPosition position, platform::PhysicalSize size,
                  const std::vector<platform::Monitor>& monitors) {
  const long left = position.x, top = position.y;
  const long right = left + size.width, bottom = top + size.height;
  return std::any_of(monitors.begin(), monitors.end(), [&](const platform::Monitor& m) {
    const long m_left = m.position.x, m_top = m.position.y;
    const long m_right = m_left + m.size.width, m_bottom = m_top + m.size.height;
    // A negative or small overlap fails. Both the width and the height test must pass on the same
    // monitor.
    if (std::min(right, m_right) - std::max(left, m_left) < 120) return false;
    return std::min(bottom, m_bottom) - std::max(top, m_top) >= 40;
  });
}

void recenter_if_off_screen(const platform::Window& window) {
  auto position = window.outer_position();
  auto size = window.outer_size();
  auto monitors = window.available_monitors();
  // If the position, size or monitor query fails, the window stays where it is. An empty monitor
  // list makes is_on_screen false, so the window is recentered.
  if (!position || !size || !monitors) return;
  if (is_on_screen(*position, *size, *monitors)) return;
  append_log(
      "[vq-desktop] Restored window position is off-screen (monitor likely disconnected) — "
      "recentering");
  (void)window.center();
}

}  // namespace shell
