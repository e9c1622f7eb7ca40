#pragma once

#include <gtk/gtk.h>

#include "platform/core/menu.hpp"

namespace platform::gtk {

// Pops a menu of `entries` up over `window` at the mouse pointer; returns
// once it shows. It lives until it closes; a popup still open is closed
// first. Main thread.
Result<void> popup_at_pointer(GtkWindow* window, const std::vector<MenuEntry>& entries);

}  // namespace platform::gtk
