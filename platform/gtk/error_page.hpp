#pragma once

#include <webkit2/webkit2.h>

namespace platform::gtk {

// The web view's answer to a failed load of `uri`. WebKit's own error page
// has about:blank for the document's address, so a location.reload() from
// inside it reloads a blank page; this one keeps the failed address, and a
// reload asks for it again. Returns false where WebKit shows no page either
// (a cancelled or superseded load). Main thread.
bool show_error_page(WebKitWebView* view, const char* uri, const GError* error);

}  // namespace platform::gtk
