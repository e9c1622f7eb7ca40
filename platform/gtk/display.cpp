/*
 * Converts GDK monitor geometry from logical to physical pixels by multiplying by each monitor's
 * integer scale factor, and reports whether the display backend lets window positions be known at
 * all.
 */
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

Monitor physical_monitor(GdkMonitor* monitor) {
  assert_main_thread();
  const int scale = gdk_monitor_get_scale_factor(monitor);
  auto physical = [scale](const GdkRectangle& area) {
    // With scale 2, a logical 1920x1080 area at (1920,0) becomes 3840x2160 at (3840,0).
    return PhysicalRect{{area.x * scale, area.y * scale},
                        {area.width * scale, area.height * scale}};
  };
  GdkRectangle whole;
  gdk_monitor_get_geometry(monitor, &whole);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  const PhysicalRect area = physical(whole);
  // A null model becomes an empty string; the integer scale is widened to double.
  return {area.position, area.size, model ? model : "", static_cast<double>(scale), physical(work)};
}

std::vector<Monitor> physical_monitors() {
  assert_main_thread();
  std::vector<Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  // No default display yields an empty list, not an error.
  if (!display) return monitors;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    monitors.push_back(physical_monitor(gdk_display_get_monitor(display, i)));
  return monitors;
}

}  // namespace platform::gtk
