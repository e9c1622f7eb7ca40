#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/core/window.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// The appearance of this process: the theme variant named in $GTK_THEME
// ("Name:dark") if set, else the settings portal's colour-scheme preference
// where a portal states one, else GtkSettings' prefer-dark switch, else a
// theme whose name ends in "-dark". Main thread.
Theme desktop_theme();

// Calls `changed` with the new appearance each time a change of the settings
// that desktop_theme() reads (the portal's signal, GtkSettings) turns it from
// light to dark or back. Made, used and dropped on the main thread.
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
  unsigned portal_listener_ = 0;
};

}  // namespace platform::gtk
