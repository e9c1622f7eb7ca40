#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/core/window.hpp"

namespace platform::gtk {

// Wayland lets no client place its windows or learn where they are.
bool window_positions_known();

// Every monitor's whole area, in physical pixels, in the order GDK lists
// them. Main thread.
std::vector<Monitor> physical_monitors();

// One GDK monitor in physical pixels. Main thread.
Monitor physical_monitor(GdkMonitor* monitor);

}  // namespace platform::gtk
