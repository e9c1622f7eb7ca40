/*
 * Builds a tray icon in two steps. The chained setters each fill one field of the builder's
 * options and return the builder, so they may come in any order and the last call to each wins.
 * build then checks the options, hands them to the backend, and only on success returns a TrayIcon
 * holding the id and the app's handle.
 */
#include "platform/components/tray.hpp"

#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"

namespace platform {

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
  options_.tooltip = std::move(text);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::icon(const Image& image) {
  options_.icon = IconPixels{{image.rgba.begin(), image.rgba.end()}, image.width, image.height};
  return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  options_.menu = std::move(menu);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on) {
  options_.menu_on_left_click = on;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_menu_event(TrayMenuHandler handler) {
  options_.on_menu_event = std::move(handler);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconHandler handler) {
  options_.on_icon_event = std::move(handler);
  return *this;
}

Result<TrayIcon> TrayIconBuilder::build(App& app) const {
  if (options_.id.empty()) return Error{"a tray icon needs an id"};
  if (const auto& icon = options_.icon) {
    // A set image must have both sides non-zero and exactly four bytes per pixel: a 16x16 icon
    // needs 16*16*4 = 1024 bytes. No icon at all passes this check.
    if (icon->width == 0 || icon->height == 0 ||
        icon->rgba.size() != std::size_t(icon->width) * icon->height * 4)
      return Error{"the tray icon's image is not " + std::to_string(icon->width) + "x" +
                   std::to_string(icon->height) + " RGBA pixels"};
  }
  // Nothing is returned for the icon unless the backend reports success; its error is passed
  // through unchanged.
  if (auto r = app.backend().create_tray_icon(app, options_); !r) return r.error();
  return TrayIcon(options_.id, app.handle());
}

}  // namespace platform
