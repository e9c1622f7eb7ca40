#pragma once

#include <gtk/gtk.h>

#include <string>

#include "harness.hpp"

namespace gtk_test {

// A press and release of the left button in the page of the window titled
// `title`, handed to GTK as the X server would send them: the user's
// activation of the page. Handled by the time this returns.
void click_page(const std::string& title);

// Hands GTK a right-button event at (100, 100) in the web view of the window
// titled `title`, as the X server would send it at server time `time`.
// Handled by the time this returns. Any thread but the main one.
void right_button(const std::string& title, GdkEventType type, guint32 time);

}  // namespace gtk_test
