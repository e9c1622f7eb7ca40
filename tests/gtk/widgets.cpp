/*
 * Synthesizes mouse-button events and hands them straight to GTK's dispatcher on the main thread,
 * as if the X server had sent them. Each helper finds the window by title, builds an event on its
 * child's GdkWindow, and blocks until GTK has handled it.
 */
#include "widgets.hpp"

#include "platform/gtk/main_thread.hpp"

namespace gtk_test {

void click_page(const std::string& title) {
  platform::gtk::run_on_main_and_wait([&] {
    GdkWindow* surface =
        gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(gtk_window_titled(title))));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      // gdk_event_free drops the event's reference to its window, so one is taken here to balance
      // it.
      event->button.window = GDK_WINDOW(g_object_ref(surface));
      event->button.time = GDK_CURRENT_TIME;
      event->button.x = event->button.y = 300;
      event->button.button = GDK_BUTTON_PRIMARY;
      // GTK expects button events to carry a device, so the default seat's pointer is attached.
      gdk_event_set_device(
          event,
          gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface))));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
  });
}

void right_button(const std::string& title, GdkEventType type, guint32 time) {
  platform::gtk::run_on_main_and_wait([&] {
    GdkWindow* surface =
        gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(gtk_window_titled(title))));
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(surface));
    event->button.time = time;
    event->button.x = event->button.y = 100;
    int root_x = 0, root_y = 0;
    // Root coordinates are derived from the same (100, 100) point, so both pairs describe one
    // place on screen.
    gdk_window_get_root_coords(surface, 100, 100, &root_x, &root_y);
    event->button.x_root = root_x;
    event->button.y_root = root_y;
    event->button.button = GDK_BUTTON_SECONDARY;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface))));
    gtk_main_do_event(event);
    gdk_event_free(event);
  });
}

}  // namespace gtk_test
