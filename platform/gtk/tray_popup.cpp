#include <libdbusmenu-glib/client.h>

#include "platform/gtk/tray_popup.hpp"

#include <string>

#include "platform/gtk/dbusmenu_export.hpp"
#include "platform/gtk/main_thread.hpp"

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

void TrayPopup::show(DbusmenuMenuitem* root) {
  assert_main_thread();
  if (menu_) gtk_widget_destroy(GTK_WIDGET(menu_.get()));
  menu_ = retain(GTK_MENU(gtk_menu_new()));
  fill(GTK_MENU_SHELL(menu_.get()), root);
  gtk_widget_show_all(GTK_WIDGET(menu_.get()));
  gtk_menu_popup_at_pointer(menu_.get(), nullptr);
}

}  // namespace platform::gtk
