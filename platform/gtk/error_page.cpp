/*
 * Decides whether a failed WebKit load deserves a page of its own and builds that page as minimal
 * HTML naming the error message and the address.
 */
#include "platform/gtk/error_page.hpp"

#include <string>

#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

bool load_gave_way(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

bool show_error_page(WebKitWebView* view, const char* uri, const GError* error) {
  // A missing URI or error also shows nothing, the same as a load that gave way.
  if (!uri || !error || load_gave_way(error)) return false;
  show_message_page(view, uri, error->message);
  return true;
}

void show_message_page(WebKitWebView* view, const char* uri, const char* message) {
  // Both strings are escaped so markup in an error message or URL is shown as text, not parsed.
  GCharPtr text(g_markup_escape_text(message, -1));
  GCharPtr address(g_markup_escape_text(uri, -1));
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::string(text.get()) +
      "</title></head><body style=\"font-family: system-ui, sans-serif; margin: 48px;\"><h1 "
      "style=\"font-size: 20px;\">" +
      text.get() + "</h1><p>" + address.get() + "</p></body></html>";
  // The URI serves as both content and base URI, so relative references resolve against the failed
  // address.
  webkit_web_view_load_alternate_html(view, html.c_str(), uri, uri);
}

}  // namespace platform::gtk
