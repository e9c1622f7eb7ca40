/*
 * Builds the one-line location scripts and runs the page's reload, replace and Home in a window.
 * Each action goes through eval_or_navigate with a matching native navigation as its alternative.
 * location_call wraps the URL in a single-quoted script string.
 */
#include "windows/one_line_scripts.hpp"

#include "windows/web_app.hpp"

namespace shell {
namespace {

std::string location_call(std::string_view function, std::string_view url) {
  std::string script = "window.location." + std::string(function) + "('";
  for (char c : url) {
    // "a'b" becomes window.location.replace('a\'b').
    if (c == '\'') script += '\\';
    script += c;
  }
  script += "')";
  return script;
}

}  // namespace

std::string location_replace_script(std::string_view url) { return location_call("replace", url); }

// The target is always the application's origin plus "/", whatever page is currently shown.
std::string home_script() { return location_call("assign", web_app_origin() + "/"); }

platform::Result<void> reload_page(const platform::Window& window) {
  return window.eval_or_navigate(RELOAD_SCRIPT, platform::NativeNavigation::reload());
}

platform::Result<void> force_reload_page(const platform::Window& window) {
  return window.eval_or_navigate(RELOAD_SCRIPT,
                                 platform::NativeNavigation::reload_bypassing_cache());
}

platform::Result<void> replace_page(const platform::Window& window, std::string_view url) {
  // The native alternative receives the URL exactly as given; only the script form is escaped.
  return window.eval_or_navigate(location_replace_script(url),
                                 platform::NativeNavigation::load(std::string(url)));
}

platform::Result<void> go_home(const platform::Window& window) {
  return window.eval_or_navigate(home_script(),
                                 platform::NativeNavigation::load(web_app_origin() + "/"));
}

}  // namespace shell
