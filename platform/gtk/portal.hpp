#pragma once

namespace platform::gtk {

// The desktop portal on the session bus: its well-known name, and the one
// object that serves its interfaces (settings, global shortcuts …).
inline constexpr char PORTAL_BUS_NAME[] = "org.freedesktop.portal.Desktop";
inline constexpr char PORTAL_OBJECT_PATH[] = "/org/freedesktop/portal/desktop";

}  // namespace platform::gtk
