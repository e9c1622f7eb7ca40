#pragma once

#include <webkit2/webkit2.h>

namespace platform::gtk {

// Whether a failed load only gave way: cancelled by another navigation or
// turned into something that is not a page. It shows nothing and finishes
// nothing; the load that replaced it has its own events.
bool load_gave_way(const GError* error);

// The web view's answer to a failed load of `uri`. WebKit's own error page
// has about:blank for the document's address, so a location.reload() from
// inside it reloads a blank page; this one keeps the failed address, and a
// reload asks for it again. Returns false for a load that gave way. Main
// thread.
bool show_error_page(WebKitWebView* view, const char* uri, const GError* error);

// The same page for `uri` with `message` in place of an error's. Main thread.
void show_message_page(WebKitWebView* view, const char* uri, const char* message);

}  // namespace platform::gtk
