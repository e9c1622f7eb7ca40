#pragma once

#include <memory>

#include "platform/core/app.hpp"
#include "platform/gtk/dbusmenu_export.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/sni_item.hpp"
#include "platform/gtk/sni_watcher.hpp"
#include "platform/gtk/tray_popup.hpp"

namespace platform::gtk {

// A tray icon as a StatusNotifierItem with its menu over dbusmenu, on the
// session bus. Without a session bus nothing shows, and that is no error:
// the application runs as on a desktop without a status area.
class DesktopTray {
 public:
  // Main thread.
  static Result<std::unique_ptr<DesktopTray>> create(App& app, const TrayIconOptions& options);
  ~DesktopTray();

 private:
  DesktopTray() = default;
  void deliver(MouseButton button, int x, int y) const;
  void popup_menu(int x, int y);

  std::weak_ptr<App> app_;
  TrayIconOptions options_;
  GObjectPtr<GDBusConnection> bus_;
  std::unique_ptr<DbusmenuExport> menu_;
  std::unique_ptr<SniItem> item_;
  std::unique_ptr<SniRegistration> registration_;
  TrayPopup popup_;
};

}  // namespace platform::gtk
