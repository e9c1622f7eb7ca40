#pragma once

#include <webkit2/webkit2.h>

namespace platform::gtk {

// The developer tools of a web view with developer extras on open in two
// steps: their own web view exists at once, and they show once the
// inspected page has answered and their page has loaded. A close that
// WebKit gets before that answer is lost and the tools open after all, so
// a toggle while they are opening is kept and carried out once they show.

// Follows the inspector of `view` from now on, so that an opening that no
// toggle asked for (Inspect Element) is known too. Main thread.
void watch_inspector(WebKitWebView* view);

// Opens the tools, or closes them where they are open or opening; false
// where the web view has no developer tools. Main thread.
bool toggle_inspector(WebKitWebView* view);

}  // namespace platform::gtk
