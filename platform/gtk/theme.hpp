#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/window.hpp"

namespace platform::gtk {

// The appearance that GTK applies to this process: the theme variant named
// in $GTK_THEME ("Name:dark") if set, else GtkSettings' prefer-dark switch,
// else a theme whose name ends in "-dark". Main thread.
Theme desktop_theme();

// Calls `changed` with the new appearance each time a change of the settings
// that desktop_theme() reads turns it from light to dark or back (an XSETTINGS
// or portal change lands in GtkSettings). Made, used and dropped on the main
// thread.
class ThemeWatch {
 public:
  explicit ThemeWatch(std::function<void(Theme)> changed);
  ~ThemeWatch();
  ThemeWatch(const ThemeWatch&) = delete;
  ThemeWatch& operator=(const ThemeWatch&) = delete;

 private:
  void settings_changed();

  std::function<void(Theme)> changed_;
  Theme last_;
  GObjectPtr<GtkSettings> settings_;
  gulong handlers_[2] = {0, 0};
};

}  // namespace platform::gtk
