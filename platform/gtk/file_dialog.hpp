#pragma once

#include <gtk/gtk.h>

#include "platform/core/dialogs.hpp"

namespace platform::gtk {

// Main thread: shows the platform's file chooser over `parent` (or over no
// window) and returns at once; `done` runs when it closes.
void show_file_dialog(GtkWindow* parent, const FileDialog& dialog, FileDialogDone done);

}  // namespace platform::gtk
