#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/core/window.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// The desktop's colour-scheme preference as the settings portal states it
// (org.freedesktop.appearance color-scheme), where a portal answers on the
// session bus. Read once when first asked, then kept current from the
// portal's SettingChanged signal. Made, used and dropped on the main thread.
class ColorSchemePortal {
 public:
  // The one of the process, connected on first use.
  static ColorSchemePortal& instance();

  // Dark or light when the portal prefers one; none without a portal, or
  // when it states no preference.
  std::optional<Theme> preference() const { return preference_; }

  // `changed` runs on the main thread after each change the portal announces.
  unsigned add_listener(std::function<void()> changed);
  void remove_listener(unsigned id);

  ColorSchemePortal(const ColorSchemePortal&) = delete;
  ColorSchemePortal& operator=(const ColorSchemePortal&) = delete;

 private:
  ColorSchemePortal();
  void read();
  void setting_changed(GVariant* parameters);

  GObjectPtr<GDBusConnection> bus_;
  unsigned subscription_ = 0;
  std::optional<Theme> preference_;
  std::map<unsigned, std::function<void()>> listeners_;
  unsigned next_listener_ = 1;
};

// The portal's color-scheme value: 1 prefers dark, 2 prefers light, anything
// else (0: no preference) none. `value` may be wrapped in variants.
std::optional<Theme> color_scheme_preference(GVariant* value);

}  // namespace platform::gtk
