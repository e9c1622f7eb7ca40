#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform::gtk {

// Hands `uri` to the desktop's default handler for its scheme as GIO finds it
// (mimeapps.list, then the applications that declare the scheme), launched
// on `window`'s display with `timestamp` as the user's action, so that the
// handler may come to the front. Main thread; returns at once. A launch that
// fails is told on GLib's debug log only.
void launch_default_handler(GtkWindow* window, const std::string& uri, guint32 timestamp);

}  // namespace platform::gtk
