#pragma once

#include <string>

#include "platform/base/result.hpp"
#include "platform/core/context.hpp"
#include "platform/core/menu.hpp"
#include "platform/core/tray_icon.hpp"

namespace platform {

// The icon in the desktop's status area, with its menu. The application
// keeps a built icon until the process ends. Where the desktop shows no
// status area yet, the icon appears once one starts.
class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id) { options_.id = std::move(id); }

  TrayIconBuilder& tooltip(std::string text);
  TrayIconBuilder& icon(const Image& image);
  TrayIconBuilder& menu(Menu menu);
  TrayIconBuilder& show_menu_on_left_click(bool on);
  TrayIconBuilder& on_menu_event(TrayMenuHandler handler);
  TrayIconBuilder& on_tray_icon_event(TrayIconHandler handler);

  const TrayIconOptions& options() const { return options_; }

  // Main thread.
  Result<TrayIcon> build(App& app) const;

 private:
  TrayIconOptions options_;
};

}  // namespace platform
