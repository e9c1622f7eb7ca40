#include "platform/gtk/color_scheme_portal.hpp"

#include <string_view>
#include <vector>

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/portal.hpp"

namespace platform::gtk {
namespace {

constexpr char SETTINGS_INTERFACE[] = "org.freedesktop.portal.Settings";
constexpr char APPEARANCE[] = "org.freedesktop.appearance";
constexpr char COLOR_SCHEME[] = "color-scheme";
// A running portal answers at once; one that is still starting must not hold
// the first window for long. Its later changes arrive as signals.
constexpr int READ_TIMEOUT_MS = 1000;

GVariantPtr call_settings(GDBusConnection* bus, const char* method, GErrorPtr& error) {
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, PORTAL_BUS_NAME, PORTAL_OBJECT_PATH, SETTINGS_INTERFACE, method,
      g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, READ_TIMEOUT_MS, nullptr, &raw));
  error.reset(raw);
  return reply;
}

}  // namespace

std::optional<Theme> color_scheme_preference(GVariant* value) {
  GVariantPtr inner(value ? g_variant_ref(value) : nullptr);
  // Read, the older method, wraps the value once more.
  while (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT))
    inner.reset(g_variant_get_variant(inner.get()));
  if (!inner || !g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  switch (g_variant_get_uint32(inner.get())) {
    case 1:
      return Theme::dark;
    case 2:
      return Theme::light;
    default:
      return std::nullopt;
  }
}

ColorSchemePortal& ColorSchemePortal::instance() {
  assert_main_thread();
  // Kept to the end of the process: its signal subscription is never undone.
  static ColorSchemePortal* portal = new ColorSchemePortal();
  return *portal;
}

ColorSchemePortal::ColorSchemePortal() {
  GError* raw = nullptr;
  bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!bus_) return;  // no session bus, no portal
  // Subscribed before the read, so that no change falls between the two.
  subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), PORTAL_BUS_NAME, SETTINGS_INTERFACE, "SettingChanged", PORTAL_OBJECT_PATH,
      APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
          GVariant* parameters, gpointer self) {
        guarded([&] { static_cast<ColorSchemePortal*>(self)->setting_changed(parameters); });
      },
      this, nullptr);
  read();
}

void ColorSchemePortal::read() {
  GErrorPtr error;
  GVariantPtr reply = call_settings(bus_.get(), "ReadOne", error);
  if (!reply && error && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
    reply = call_settings(bus_.get(), "Read", error);
  // No portal, no such setting, or no answer in time: no preference.
  if (!reply) return;
  GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
  preference_ = color_scheme_preference(value.get());
}

void ColorSchemePortal::setting_changed(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* space = nullptr;
  const char* key = nullptr;
  GVariant* raw_value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &space, &key, &raw_value);
  GVariantPtr value(raw_value);
  if (std::string_view(space) != APPEARANCE || std::string_view(key) != COLOR_SCHEME) return;
  preference_ = color_scheme_preference(value.get());
  // A listener may remove itself or another while it runs.
  std::vector<unsigned> ids;
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (unsigned id : ids)
    if (auto it = listeners_.find(id); it != listeners_.end()) it->second();
}

unsigned ColorSchemePortal::add_listener(std::function<void()> changed) {
  assert_main_thread();
  const unsigned id = next_listener_++;
  listeners_.emplace(id, std::move(changed));
  return id;
}

void ColorSchemePortal::remove_listener(unsigned id) {
  assert_main_thread();
  listeners_.erase(id);
}

}  // namespace platform::gtk
