#include "windows/one_line_scripts.hpp"

#include "context/build_config.hpp"
#include "platform/url/url.hpp"

namespace shell {
namespace {

// The root of the origin of the page the window shows, as "/" resolves
// there; the web application's own root when that cannot be read.
std::string root_of_page(const platform::Window& window) {
  if (auto url = window.url()) {
    if (auto parsed = platform::url::Url::parse(*url)) {
      const auto origin = parsed->origin();
      if (!origin.opaque) return origin.serialize() + "/";
    }
  }
  return std::string(build_config::QUORVANTA_WEB_URL) + "/";
}

}  // namespace

std::string location_replace_script(std::string_view url) {
  std::string script = "window.location.replace('";
  for (char c : url) {
    if (c == '\'') script += '\\';
    script += c;
  }
  script += "')";
  return script;
}

platform::Result<void> reload_page(const platform::Window& window) {
  return window.eval_or_navigate(RELOAD_SCRIPT, platform::NativeNavigation::reload());
}

platform::Result<void> force_reload_page(const platform::Window& window) {
  return window.eval_or_navigate(RELOAD_SCRIPT,
                                 platform::NativeNavigation::reload_bypassing_cache());
}

platform::Result<void> replace_page(const platform::Window& window, std::string_view url) {
  return window.eval_or_navigate(location_replace_script(url),
                                 platform::NativeNavigation::load(std::string(url)));
}

platform::Result<void> go_home(const platform::Window& window) {
  return window.eval_or_navigate(HOME_SCRIPT,
                                 platform::NativeNavigation::load(root_of_page(window)));
}

}  // namespace shell
