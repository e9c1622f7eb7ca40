/*
 * Delivers desktop notifications over the session bus in one of two ways. Inside a Flatpak
 * sandbox, or when org.gtk.Notifications has an owner, send first tries a GNotification through
 * the registered GApplication on the main thread. When no application qualifies, it falls back to
 * a direct Notify call on org.freedesktop.Notifications. The numbers that service returns are kept
 * in server_ids_ under the mutex, so a later send with the same id replaces the bubble and
 * withdraw can close it.
 */
#include "platform/gtk/notifications.hpp"

#include <optional>
#include <utility>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char FDO_NAME[] = "org.freedesktop.Notifications";
constexpr char FDO_PATH[] = "/org/freedesktop/Notifications";
constexpr char FDO_INTERFACE[] = "org.freedesktop.Notifications";
constexpr char GTK_NAME[] = "org.gtk.Notifications";
// Every synchronous bus call here waits at most five seconds before it counts as unanswered.
constexpr int CALL_TIMEOUT_MS = 5000;

// GLib sends GNotifications through the portal inside a sandbox.
bool sandboxed() { return g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS); }

bool has_owner(GDBusConnection* bus, const char* name) {
  // Asks the bus daemon itself; a failed or timed-out call leaves owned FALSE, so the service
  // counts as absent.
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS,
      nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned;
}

Error dbus_error(GError* raw, const char* what) {
  GErrorPtr error(raw);
  return Error{std::string(what) + ": " + (error ? error->message : "no answer")};
}

bool reads_markup(GDBusConnection* bus) {
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, FDO_NAME, FDO_PATH, FDO_INTERFACE, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, nullptr));
  // With no reply or a timeout, markup is taken as unsupported and the body goes unescaped.
  if (!reply) return false;
  GVariantIter* capabilities = nullptr;
  g_variant_get(reply.get(), "(as)", &capabilities);
  bool markup = false;
  const char* capability = nullptr;
  while (g_variant_iter_loop(capabilities, "&s", &capability))
    if (g_strcmp0(capability, "body-markup") == 0) markup = true;
  g_variant_iter_free(capabilities);
  return markup;
}

// The notification protocol's image: width, height, row stride, alpha,
// bits per sample, channels, pixels.
GVariant* image_data(const Image& image) {
  GVariant* pixels =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image.rgba.data(), image.rgba.size(), 1);
  // Pixels are 8-bit RGBA, so the row stride is width times 4 bytes; e.g. a 48-pixel-wide icon has
  // rows of 192 bytes.
  return g_variant_new("(iiibii@ay)", int(image.width), int(image.height), int(image.width) * 4,
                       TRUE, 8, 4, pixels);
}

}  // namespace

DesktopNotifier::DesktopNotifier(std::function<GApplication*()> application, std::string app_name,
                                 std::string identifier, AppIcon icon)
    : application_(std::move(application)),
      app_name_(std::move(app_name)),
      identifier_(std::move(identifier)),
      icon_(std::move(icon)) {}

GApplication* DesktopNotifier::notifying_application() const {
  assert_main_thread();
  // An empty callback, an unregistered application or one without an id each give null, which
  // sends callers to the freedesktop path.
  GApplication* app = application_ ? application_() : nullptr;
  if (!app || !g_application_get_is_registered(app) || !g_application_get_application_id(app))
    return nullptr;
  return app;
}

Result<void> DesktopNotifier::send(const Notification& notification) {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus) return dbus_error(raw, "no session bus");
  if (sandboxed() || has_owner(bus.get(), GTK_NAME)) {
    bool sent = false;
    // notifying_application asserts the main thread, so the calling thread blocks until this
    // lambda has run; sent stays false when no application qualifies.
    run_on_main_and_wait([&] {
      GApplication* app = notifying_application();
      if (!app) return;
      GObjectPtr<GNotification> shown(g_notification_new(notification.title.c_str()));
      g_notification_set_body(shown.get(), notification.body.c_str());
      g_application_send_notification(app, notification.id.c_str(), shown.get());
      sent = true;
    });
    // Only a delivered GNotification returns here; otherwise the same notification goes to the
    // freedesktop service.
    if (sent) return ok();
  }
  return send_freedesktop(bus.get(), notification);
}

Result<void> DesktopNotifier::send_freedesktop(GDBusConnection* bus,
                                               const Notification& notification) {
  // Escaping keeps a body such as 'a < b' from being read as markup by a service that parses it.
  GCharPtr escaped(reads_markup(bus) ? g_markup_escape_text(notification.body.c_str(), -1)
                                     : g_strdup(notification.body.c_str()));
  std::uint32_t replaces = 0;
  {
    std::lock_guard lock(mutex_);
    // A known id replaces the earlier bubble; 0 asks the service for a new one.
    if (auto it = server_ids_.find(notification.id); it != server_ids_.end()) replaces = it->second;
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // Services that read the desktop entry take the name and icon from there;
  // the others from the call, which says what the entry says.
  if (!identifier_.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(identifier_.c_str()));
  // A theme icon name, when set, goes in the call's app_icon argument instead, so raw pixels are
  // sent only without one.
  if (icon_.theme_name.empty() && icon_.pixels)
    g_variant_builder_add(&hints, "{sv}", "image-data", image_data(*icon_.pixels));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, FDO_NAME, FDO_PATH, FDO_INTERFACE, "Notify",
      g_variant_new("(susssasa{sv}i)", app_name_.c_str(), replaces, icon_.theme_name.c_str(),
                    notification.title.c_str(), escaped.get(), nullptr, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &raw));
  if (!reply) return dbus_error(raw, "the notification was not shown");
  guint32 server_id = 0;
  g_variant_get(reply.get(), "(u)", &server_id);
  std::lock_guard lock(mutex_);
  server_ids_[notification.id] = server_id;
  return ok();
}

Result<void> DesktopNotifier::withdraw(const std::string& id) {
  std::optional<std::uint32_t> server_id;
  {
    std::lock_guard lock(mutex_);
    if (auto it = server_ids_.find(id); it != server_ids_.end()) {
      server_id = it->second;
      // Erased before the bus call, so a failed close still forgets the number.
      server_ids_.erase(it);
    }
  }
  // An id without a stored number is treated as a GNotification and withdrawn through the
  // application if one qualifies; this path always reports success.
  if (!server_id) {
    run_on_main_and_wait([&] {
      if (GApplication* app = notifying_application())
        g_application_withdraw_notification(app, id.c_str());
    });
    return ok();
  }
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus) return dbus_error(raw, "no session bus");
  GVariantPtr reply(
      g_dbus_connection_call_sync(bus.get(), FDO_NAME, FDO_PATH, FDO_INTERFACE, "CloseNotification",
                                  g_variant_new("(u)", *server_id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                  CALL_TIMEOUT_MS, nullptr, &raw));
  if (!reply) return dbus_error(raw, "the notification was not withdrawn");
  return ok();
}

}  // namespace platform::gtk
