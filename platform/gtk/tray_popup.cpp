#include <libdbusmenu-glib/client.h>

#include "platform/gtk/tray_popup.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>

#include "platform/gtk/dbusmenu_export.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/popup_menu.hpp"

namespace platform::gtk {
namespace {

void fill(GtkMenuShell* shell, DbusmenuMenuitem* parent) {
  for (GList* child = dbusmenu_menuitem_get_children(parent); child; child = child->next) {
    auto* item = static_cast<DbusmenuMenuitem*>(child->data);
    const char* type = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_TYPE);
    if (type && std::string(type) == DBUSMENU_CLIENT_TYPES_SEPARATOR) {
      gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
      continue;
    }
    const char* label = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_LABEL);
    const char* toggle = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE);
    GtkWidget* widget = nullptr;
    if (toggle && std::string(toggle) == DBUSMENU_MENUITEM_TOGGLE_CHECK) {
      widget = gtk_check_menu_item_new_with_mnemonic(label ? label : "");
      gtk_check_menu_item_set_active(
          GTK_CHECK_MENU_ITEM(widget),
          dbusmenu_menuitem_property_get_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE) ==
              DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED);
    } else {
      widget = gtk_menu_item_new_with_mnemonic(label ? label : "");
    }
    gtk_widget_set_sensitive(
        widget, dbusmenu_menuitem_property_get_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED));
    if (dbusmenu_menuitem_get_children(item)) {
      GtkWidget* submenu = gtk_menu_new();
      fill(GTK_MENU_SHELL(submenu), item);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else {
      // Connected after the mark was set: only the user's choice counts; it
      // dies with the item.
      g_signal_connect_object(
          widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            guarded([&] { DbusmenuExport::choose(static_cast<DbusmenuMenuitem*>(data)); });
          }),
          item, GConnectFlags(0));
    }
    gtk_menu_shell_append(shell, widget);
  }
}

}  // namespace

void TrayPopup::show(DbusmenuMenuitem* root, int x, int y) {
  assert_main_thread();
#ifdef GDK_WINDOWING_X11
  // Only X11 places a menu on the screen itself; elsewhere a menu needs a
  // window of ours to hang from, and hosts draw the exported menu.
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;

  if (menu_) gtk_widget_destroy(GTK_WIDGET(menu_.get()));
  menu_ = retain(GTK_MENU(gtk_menu_new()));
  fill(GTK_MENU_SHELL(menu_.get()), root);
  gtk_widget_show_all(GTK_WIDGET(menu_.get()));
  // The host's coordinates are the screen's; the request carries no time,
  // so the server's time now stands for its click.
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(menu_.get()));
  gtk_widget_realize(toplevel);
  const guint32 now = gdk_x11_get_server_time(gtk_widget_get_window(toplevel));
  GdkWindow* screen = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  if (!popup_as_clicked(menu_.get(), screen, GdkRectangle{x, y, 1, 1}, pointer, now)) {
    gtk_widget_destroy(GTK_WIDGET(menu_.get()));
    menu_.reset();
  }
#else
  (void)root;
  (void)x;
  (void)y;
#endif
}

}  // namespace platform::gtk
