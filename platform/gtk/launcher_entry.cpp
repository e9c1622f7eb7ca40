/*
 * Sends one launcher-count update as a single D-Bus signal on the session bus, with no reply
 * awaited. The count and whether it shows travel together as an a{sv} dictionary, addressed by the
 * application URI.
 */
#include "platform/gtk/launcher_entry.hpp"

#include <gio/gio.h>

#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

Result<void> set_launcher_count(const std::string& desktop_id, std::optional<std::int64_t> count) {
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  // The error is owned before the check, so it is freed on every path, including the failing one.
  GErrorPtr error(raw_error);
  if (!bus) return Error{error ? error->message : "no session bus"};

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // An absent count is still sent, as 0, with count-visible false; for example nullopt sends count
  // 0 and count-visible false.
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&properties, "{sv}", "count-visible",
                        g_variant_new_boolean(count.has_value()));
  std::string app_uri = "application://" + desktop_id;
  // Docks match the signal by the application URI, not by the sender's path.
  if (!g_dbus_connection_emit_signal(bus.get(), nullptr, "/com/canonical/unity/launcherentry/0",
                                     "com.canonical.Unity.LauncherEntry", "Update",
                                     g_variant_new("(sa{sv})", app_uri.c_str(), &properties),
                                     &raw_error)) {
    // raw_error was left null by the successful bus lookup, so it can be reused here; reset owns
    // and frees the new error.
    error.reset(raw_error);
    return Error{error ? error->message : "the launcher count could not be sent"};
  }
  return ok();
}

}  // namespace platform::gtk
