// A window kept above another: the splash above the main window it gives
// way to.
#include "platform/gtk/desktop_window.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

Result<void> DesktopWindow::stay_above(WindowImpl& other) {
  auto* owner = dynamic_cast<DesktopWindow*>(&other);
  if (!owner)
    return Error{"the window `" + label_ + "` can stay above windows of its backend only"};
  auto keep = owner->shared_from_this();
  return on_main<void>([&](GtkWindow* window) -> Result<void> {
    GtkWindow* below = keep->gtk_window();
    if (!below) return Error{"the window `" + keep->label() + "` has been destroyed"};
    gtk_window_set_transient_for(window, below);
    // A window manager reads the hint when it changes, and ignores it while
    // the other window is not mapped: it is given again whenever that one
    // maps, and the window raised over it, which may have come up first.
    connect_weak(below, "map-event",
                 G_CALLBACK(+[](GtkWidget* mapped, GdkEvent*, gpointer data) -> gboolean {
                   guarded([&] {
                     auto self = weak_target<DesktopWindow>(data);
                     if (!self || !self->gtk_window()) return;
                     gtk_window_set_transient_for(self->gtk_window(), nullptr);
                     gtk_window_set_transient_for(self->gtk_window(), GTK_WINDOW(mapped));
                     if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(self->gtk_window())))
                       gdk_window_raise(surface);
                   });
                   return FALSE;
                 }),
                 shared_from_this());
    return ok();
  });
}

}  // namespace platform::gtk
