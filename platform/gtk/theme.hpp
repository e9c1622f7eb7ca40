#pragma once

#include "platform/window.hpp"

namespace platform::gtk {

// The appearance that GTK applies to this process: the theme variant named
// in $GTK_THEME ("Name:dark") if set, else GtkSettings' prefer-dark switch,
// else a theme whose name ends in "-dark". Main thread.
Theme desktop_theme();

}  // namespace platform::gtk
