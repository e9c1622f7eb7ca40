#pragma once

#include <gtk/gtk.h>

#include "platform/core/app.hpp"

namespace platform::gtk {

// The application actions behind every menu: own items hand their id to
// the application's menu handler; the ready-made kinds act on the frontmost
// shown window of the application (editing commands on its web view).
// Main thread, once the application has started.
void install_menu_actions(GtkApplication* application, App& app);

}  // namespace platform::gtk
