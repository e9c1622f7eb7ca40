#pragma once

#include <webkit2/webkit2.h>

#include "platform/core/context.hpp"
#include "platform/core/window.hpp"

namespace platform::gtk {

// A web view on `web_context` with the window's settings and start-up
// scripts: the global API scripts of the context in every frame, then the
// window's own scripts in the top frame, all at document start and after
// the page API that the web extension installs. Main thread.
// With `related`, the view shares its web process and session instead, as a
// view made for a page's new-window request must; the related view's pages
// run none of the window scripts of `related`. A window script runs as one
// block statement.
GtkWidget* create_web_view(WebKitWebContext* web_context, const WindowOptions& options,
                           const AppContext& context, WebKitWebView* related = nullptr);

GdkRGBA to_gdk(const Rgba& colour);

}  // namespace platform::gtk
