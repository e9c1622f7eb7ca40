#pragma once

#include <gtk/gtk.h>

#include "platform/core/menu.hpp"

namespace platform::gtk {

// Pops a menu of `entries` up over `window` at the mouse pointer; returns
// once it shows. It lives until it closes; a popup still open is closed
// first. `pressed_at` is the server time of the button press the menu
// answers (GDK_CURRENT_TIME for none): the release of that button then
// leaves the menu up. Main thread.
Result<void> popup_at_pointer(GtkWindow* window, const std::vector<MenuEntry>& entries,
                              guint32 pressed_at);

// Pops `menu` up at `at`, in `surface`'s coordinates, as a click of
// `pointer` pressed at `pressed_at` would; false when it does not show
// (the pointer could not be taken). Main thread.
bool popup_as_clicked(GtkMenu* menu, GdkWindow* surface, const GdkRectangle& at, GdkDevice* pointer,
                      guint32 pressed_at);

}  // namespace platform::gtk
