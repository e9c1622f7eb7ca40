#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/components/global_shortcut.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// One shortcut bound through the desktop portal's GlobalShortcuts interface,
// in a session of its own, for where no X server takes key grabs (Wayland).
class PortalShortcut {
 public:
  // Main thread; waits for the portal's answers. Fails with a text when no
  // portal offers global shortcuts or the portal refuses this one.
  static Result<std::unique_ptr<PortalShortcut>> bind(const Shortcut& shortcut,
                                                      const std::string& description,
                                                      std::function<void(ShortcutState)> on_event);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

 private:
  PortalShortcut() = default;
  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer data);

  GObjectPtr<GDBusConnection> bus_;
  std::string session_;
  guint subscription_ = 0;
  std::function<void(ShortcutState)> on_event_;
};

}  // namespace platform::gtk
