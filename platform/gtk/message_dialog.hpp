#pragma once

#include <gtk/gtk.h>

#include "platform/core/dialogs.hpp"

namespace platform::gtk {

// Main thread: shows the message over `parent` (or over no window) and
// returns at once; `done` runs when it closes.
void show_message_dialog(GtkWindow* parent, const MessageDialog& dialog, MessageDialogDone done);

}  // namespace platform::gtk
