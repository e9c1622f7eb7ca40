#pragma once

#include <memory>
#include <vector>

#include "platform/core/app.hpp"
#include "platform/gtk/x11_key_grab.hpp"

namespace platform::gtk {

class PortalShortcut;

// The application's global shortcuts, for the process's life: X11 key grabs
// where GDK talks to an X server, else the desktop portal's GlobalShortcuts.
class DesktopShortcuts {
 public:
  DesktopShortcuts();
  ~DesktopShortcuts();

  // Main thread.
  Result<void> add(App& app, const Shortcut& shortcut, ShortcutHandler handler);

 private:
  std::vector<std::unique_ptr<X11KeyGrab>> grabs_;
  std::vector<std::unique_ptr<PortalShortcut>> portal_shortcuts_;
};

}  // namespace platform::gtk
