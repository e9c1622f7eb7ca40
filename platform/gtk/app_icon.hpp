#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/core/context.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// The application's icon as the desktop knows it: the icon theme's icon
// named after the identifier (what an installed desktop entry's Icon=
// names), else the default window icon of the configuration.
struct AppIcon {
  std::string theme_name;       // empty where the theme has no such icon
  std::optional<Image> pixels;  // where it has none
};

// Main thread.
AppIcon find_app_icon(const AppContext& context);

// A copy of `image`'s pixels.
GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image);

}  // namespace platform::gtk
