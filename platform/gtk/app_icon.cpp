/*
 * Picks the application's icon from the icon theme by the configured identifier, falling back to
 * the configuration's default window icon. It also turns raw RGBA images into GdkPixbufs for GTK.
 */
#include "platform/gtk/app_icon.hpp"

namespace platform::gtk {

AppIcon find_app_icon(const AppContext& context) {
  const std::string& name = context.config.identifier;
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  // An empty identifier skips the theme lookup and falls back to the pixels.
  if (theme && !name.empty() && gtk_icon_theme_has_icon(theme, name.c_str())) return {name, {}};
  return {"", context.default_window_icon};
}

GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image) {
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  // The pixels are 8-bit RGBA with alpha, so each row is width × 4 bytes; a 16-pixel-wide image
  // has 64-byte rows.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                         int(image.width), int(image.height),
                                                         int(image.width) * 4));
  // The pixbuf holds its own reference to the bytes, so releasing ours here is enough.
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace platform::gtk
