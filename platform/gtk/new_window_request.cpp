/*
 * Decides whether a new-window request may proceed by comparing the origin of the request's
 * Referer header with the origin of the URL the view shows; a missing or unparsable value refuses
 * it.
 */
#include "platform/gtk/new_window_request.hpp"

#include "platform/gtk/main_thread.hpp"
#include "platform/url/url.hpp"

namespace platform::gtk {

bool requested_by_top_document(WebKitWebView* view, WebKitNavigationAction* action) {
  assert_main_thread();
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const char* shown = webkit_web_view_get_uri(view);
  if (!referrer || !shown) return false;
  auto asking = url::Url::parse(referrer);
  auto top = url::Url::parse(shown);
  if (!asking || !top) return false;
  const url::Origin origin = asking->origin();
  // An opaque origin never matches, even when both serialize alike.
  return !origin.opaque && origin.serialize() == top->origin().serialize();
}

}  // namespace platform::gtk
