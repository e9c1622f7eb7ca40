#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/core/window.hpp"

namespace platform::gtk {

// Reports the drags of files over `view` (enter once the files are known,
// over, leave, drop) to `report`, on the main thread, and leaves the drop to
// the view's own handling. The watch lives as long as the view.
void watch_file_drags(GtkWidget* view, std::function<void(const FileDrag&)> report);

}  // namespace platform::gtk
