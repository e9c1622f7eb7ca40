#include "platform/gtk/display.hpp"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {

bool window_positions_known() {
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return false;
#endif
  return true;
}

std::vector<Monitor> physical_monitors() {
  assert_main_thread();
  std::vector<Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    monitors.push_back(
        {{area.x * scale, area.y * scale}, {area.width * scale, area.height * scale}});
  }
  return monitors;
}

}  // namespace platform::gtk
