#include "platform/gtk/popup_menu.hpp"

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/menu_model.hpp"

namespace platform::gtk {
namespace {

// The popup that shows, if any (main thread).
GtkMenu* open_popup = nullptr;

void popup_closed(GtkMenuShell* shell, gpointer) {
  guarded([&] {
    if (open_popup == GTK_MENU(shell)) open_popup = nullptr;
    // The chosen item is activated after the menu closes: the menu goes
    // once that is done.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer menu) -> gboolean {
          guarded([&] { gtk_widget_destroy(GTK_WIDGET(menu)); });
          return G_SOURCE_REMOVE;
        },
        g_object_ref(shell), g_object_unref);
  });
}

}  // namespace

Result<void> popup_at_pointer(GtkWindow* window, const std::vector<MenuEntry>& entries,
                              guint32 pressed_at) {
  assert_main_thread();
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface || !gtk_widget_get_mapped(GTK_WIDGET(window)))
    return Error{"a menu cannot pop up over a window that is not shown"};
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return Error{"there is no pointer to pop a menu up at"};

  std::vector<AccelBinding> accels;
  auto model = build_menu_model(entries, accels);
  if (!model) return model.error();
  if (open_popup) gtk_menu_shell_deactivate(GTK_MENU_SHELL(open_popup));

  // The menu owns itself from here until it closes; the window it is
  // attached to lends it the application's actions.
  GtkMenu* menu = GTK_MENU(gtk_menu_new_from_model(G_MENU_MODEL(model.value().get())));
  gtk_menu_attach_to_widget(menu, GTK_WIDGET(window), nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(popup_closed), nullptr);
  // Its window may take it along before it closes.
  g_signal_connect(menu, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     if (open_popup == GTK_MENU(widget)) open_popup = nullptr;
                   }),
                   nullptr);

  // It goes when its window hides or goes away.
  g_signal_connect_object(window, "unmap", G_CALLBACK(gtk_menu_shell_deactivate), menu,
                          G_CONNECT_SWAPPED);

  GdkRectangle at{0, 0, 1, 1};
  gdk_window_get_device_position(surface, pointer, &at.x, &at.y, nullptr);
  if (!popup_as_clicked(menu, surface, at, pointer, pressed_at)) {
    gtk_widget_destroy(GTK_WIDGET(menu));
    return Error{"the menu could not take the pointer and did not show"};
  }
  open_popup = menu;
  return ok();
}

bool popup_as_clicked(GtkMenu* menu, GdkWindow* surface, const GdkRectangle& at, GdkDevice* pointer,
                      guint32 pressed_at) {
  // Asked for from a page or over D-Bus, not from an event of GTK's own:
  // the pointer stands in for the event that would name the device to
  // grab. It carries the press's time, so that GTK takes a release soon
  // after that press for the end of the click that asked for the menu, not
  // for a click outside it that closes the menu at once.
  GdkEvent* trigger = gdk_event_new(GDK_MOTION_NOTIFY);
  trigger->motion.window = GDK_WINDOW(g_object_ref(surface));
  trigger->motion.time = pressed_at;
  trigger->motion.x = at.x;
  trigger->motion.y = at.y;
  gdk_event_set_device(trigger, pointer);
  gtk_menu_popup_at_rect(menu, surface, &at, GDK_GRAVITY_SOUTH_EAST, GDK_GRAVITY_NORTH_WEST,
                         trigger);
  gdk_event_free(trigger);
  return gtk_widget_get_visible(GTK_WIDGET(menu));
}

}  // namespace platform::gtk
