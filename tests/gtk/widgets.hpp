#pragma once

#include <gtk/gtk.h>

#include <string>

#include "harness.hpp"

namespace gtk_test {

// Hands GTK a right-button event at (100, 100) in the web view of the window
// titled `title`, as the X server would send it at server time `time`.
// Handled by the time this returns. Any thread but the main one.
void right_button(const std::string& title, GdkEventType type, guint32 time);

}  // namespace gtk_test
