/*
 * Decides whether this process should look light or dark and reports when that changes.
 * desktop_theme reads its sources in a fixed order and stops at the first that answers; ThemeWatch
 * remembers the last answer and, on the portal's listener or either GtkSettings notification,
 * recomputes the whole chain and calls back only when the result differs.
 */
#include "platform/gtk/theme.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string_view>

#include "platform/gtk/color_scheme_portal.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

// Case-insensitive suffix test: "Adwaita:Dark" and "Arc-Dark" count as dark, "Darkroom" does not.
bool names_dark_variant(std::string_view theme) {
  GCharPtr lower(g_ascii_strdown(theme.data(), static_cast<gssize>(theme.size())));
  std::string_view name(lower.get());
  return name.ends_with(":dark") || name.ends_with("-dark");
}

}  // namespace

Theme desktop_theme() {
  assert_main_thread();
  // GTK itself gives $GTK_THEME precedence over its settings.
  if (const char* forced = std::getenv("GTK_THEME"); forced && *forced)
    return names_dark_variant(forced) ? Theme::dark : Theme::light;
  if (auto preferred = ColorSchemePortal::instance().preference()) return *preferred;
  GtkSettings* settings = gtk_settings_get_default();
  // No default settings, as without a display, means light.
  if (!settings) return Theme::light;
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  GCharPtr name(theme_name);
  if (prefer_dark) return Theme::dark;
  return name && names_dark_variant(name.get()) ? Theme::dark : Theme::light;
}

ThemeWatch::ThemeWatch(std::function<void(Theme)> changed)
    : changed_(std::move(changed)), last_(desktop_theme()) {
  assert_main_thread();
  portal_listener_ = ColorSchemePortal::instance().add_listener([this] { settings_changed(); });
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  settings_ = retain(settings);
  const char* signals[] = {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"};
  for (int i = 0; i < 2; ++i)
    handlers_[i] = g_signal_connect_swapped(
        settings, signals[i],
        G_CALLBACK(+[](ThemeWatch* watch) { guarded([&] { watch->settings_changed(); }); }), this);
}

ThemeWatch::~ThemeWatch() {
  ColorSchemePortal::instance().remove_listener(portal_listener_);
  // A handler id of 0 means settings were missing and nothing was connected.
  for (gulong id : handlers_)
    if (id && settings_) g_signal_handler_disconnect(settings_.get(), id);
}

void ThemeWatch::settings_changed() {
  // Recomputed from every source, so a change hidden by an earlier source, such as a GtkSettings
  // change while $GTK_THEME is set, calls nobody.
  const Theme now = desktop_theme();
  if (now == last_) return;
  last_ = now;
  changed_(now);
}

}  // namespace platform::gtk
