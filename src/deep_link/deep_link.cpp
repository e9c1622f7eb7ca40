/*
 * Turns links of the application's scheme into in-app paths and delivers them to the page. System
 * open events are parsed into URLs, and the first that maps to a path is delivered. Delivery emits
 * an event when the main page has loaded. Otherwise it keeps the path in PendingDeepLink, under
 * its mutex, for the next page to take once.
 */
#include "deep_link/deep_link.hpp"

#include <vector>

#include "lib/managed_state.hpp"
#include "platform/base/json.hpp"
#include "platform/components/deep_links.hpp"
#include "platform/core/events.hpp"
#include "windows/main_window.hpp"

namespace shell {
namespace {

using platform::url::Url;

// All of the payload's URLs, or none when any part of it is not one.
std::optional<std::vector<Url>> opened_urls(const platform::Json& payload) {
  if (!payload.is_array()) return std::nullopt;
  std::vector<Url> urls;
  for (const auto& element : payload) {
    if (!element.is_string()) return std::nullopt;
    auto url = Url::parse(element.get_ref<const std::string&>());
    if (!url) return std::nullopt;
    urls.push_back(std::move(url).value());
  }
  return urls;
}

// The main window shows a document whose page script listens from its
// start; a failed load shows none of ours.
bool main_page_listens(const platform::App& app) {
  auto main = main_window(app);
  if (!main) return false;
  auto state = main->page_load_state();
  // A missing load state counts as not listening, so the path is kept instead.
  return state && state->committed && !state->failed;
}

}  // namespace

std::optional<std::string> deep_link_to_path(const Url& url) {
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
  // An empty result or one without a leading slash gets a slash in front.
  if (result.empty() || result.front() != '/') result.insert(0, "/");

  // Leading slashes are skipped, so //ar still counts as the ar segment.
  auto segment_start = result.find_first_not_of('/');
  std::string_view first_segment;
  if (segment_start != std::string::npos) {
    auto segment_end = result.find('/', segment_start);
    first_segment = std::string_view(result).substr(segment_start, segment_end - segment_start);
  }
  // Paths without a language segment get /en in front: /invoices/42 becomes /en/invoices/42 and /
  // becomes /en, while /ar/x stays.
  if (first_segment != "en" && first_segment != "ar") {
    if (result == "/")
      result = "/en";
    else
      result.insert(0, "/en");
  }

  // Query and fragment are added after the prefixing, so they never affect the language check.
  if (url.query()) result += "?" + *url.query();
  if (url.fragment()) result += "#" + *url.fragment();
  return result;
}

std::optional<std::string> take_pending_deep_link(const platform::App& app) {
  auto* pending = app.try_state<PendingDeepLink>();
  // Without the managed state nothing was ever kept.
  if (!pending) return std::nullopt;
  std::lock_guard lock(pending->mutex);
  // The slot is emptied under the same lock that reads it, so each kept path is taken by one
  // caller only.
  return std::exchange(pending->path, std::nullopt);
}

platform::Result<void> emit_deep_link(platform::App& app, const std::string& path) {
  return app.emit(DEEP_LINK_EVENT, platform::Json(path));
}

void handle_deep_link_event(platform::App& app, const platform::Event& event) {
  auto urls = opened_urls(event.payload);
  if (!urls) return;
  std::optional<std::string> path;
  for (const auto& url : *urls)
    if ((path = deep_link_to_path(url))) break;
  if (!path) return;
  deliver_deep_link(app, *path);
}

void deliver_deep_link(platform::App& app, const std::string& path) {
  if (main_page_listens(app)) {
    (void)emit_deep_link(app, path);
    return;
  }
  // When the state is not managed, a path for a page that is not listening is lost.
  if (auto* pending = app.try_state<PendingDeepLink>()) {
    std::lock_guard lock(pending->mutex);
    pending->path = path;
  }
}

platform::Result<platform::ListenerId> listen_deep_links(platform::App& app) {
  // The listener lives inside the application: a weak handle keeps the two
  // from owning each other.
  return app.listen(platform::DEEP_LINK_OPEN_URL_EVENT,
                    [weak = std::weak_ptr<platform::App>(app.handle())](const platform::Event& e) {
                      // Once the application is gone, the event is dropped.
                      if (auto app = weak.lock()) handle_deep_link_event(*app, e);
                    });
}

}  // namespace shell
