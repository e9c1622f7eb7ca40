#pragma once

#include <webkit2/webkit2.h>

namespace platform::gtk {

// Whether a page's request for a new window comes from the document that
// `view` shows in its top frame, or from one of its origin. WebKit does not
// say which frame asked; the request's referrer names the asking
// document's origin, which a frame can withhold but not forge, so a request
// without one opens nothing. A frame of another origin inside the page may
// not open windows of the shell. Main thread.
bool requested_by_top_document(WebKitWebView* view, WebKitNavigationAction* action);

}  // namespace platform::gtk
