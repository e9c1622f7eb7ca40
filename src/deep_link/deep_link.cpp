#include "deep_link/deep_link.hpp"

#include "lib/managed_state.hpp"

namespace shell {

std::optional<std::string> deep_link_to_path(const platform::url::Url& url) {
  if (url.scheme() != DEEP_LINK_SCHEME) return std::nullopt;
  const std::string host = url.hostname();
  const std::string path = url.pathname();

  std::string result;
  if (host.empty())
    result = path;
  else if (path.empty() || path == "/")
    result = "/" + host;
  else
    result = "/" + host + path;
  if (result.empty() || result.front() != '/') result.insert(0, "/");

  auto segment_start = result.find_first_not_of('/');
  std::string_view first_segment;
  if (segment_start != std::string::npos) {
    auto segment_end = result.find('/', segment_start);
    first_segment = std::string_view(result).substr(segment_start, segment_end - segment_start);
  }
  if (first_segment != "en" && first_segment != "ar") {
    if (result == "/")
      result = "/en";
    else
      result.insert(0, "/en");
  }

  if (url.query()) result += "?" + *url.query();
  if (url.fragment()) result += "#" + *url.fragment();
  return result;
}

std::optional<std::string> take_pending_deep_link(const platform::App& app) {
  auto* pending = app.try_state<PendingDeepLink>();
  if (!pending) return std::nullopt;
  std::lock_guard lock(pending->mutex);
  return std::exchange(pending->path, std::nullopt);
}

}  // namespace shell
