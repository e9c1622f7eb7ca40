#pragma once

#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>

#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// A GTK menu of the exported tree, for a host that asks the item to show
// its menu itself (ContextMenu): a choice in it is the same click that a
// host sends over dbusmenu. Main thread.
class TrayPopup {
 public:
  // At (x, y) on the screen, where the host asks for it; a menu still open
  // goes first.
  void show(DbusmenuMenuitem* root, int x, int y);

 private:
  GObjectPtr<GtkMenu> menu_;
};

}  // namespace platform::gtk
