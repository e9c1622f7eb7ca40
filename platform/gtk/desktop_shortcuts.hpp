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

  // Main thread. A key grab answers at once, the portal when it has asked.
  void add(App& app, const Shortcut& shortcut, ShortcutHandler handler, ShortcutRegistered done);

 private:
  std::vector<std::unique_ptr<X11KeyGrab>> grabs_;
  // Refused ones too: they hold nothing but their failed conversation.
  std::vector<std::unique_ptr<PortalShortcut>> portal_shortcuts_;
};

}  // namespace platform::gtk
