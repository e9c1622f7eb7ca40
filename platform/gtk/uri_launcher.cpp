/*
 * Opens a URI with the desktop's default handler, asynchronously, with a launch context tied to a
 * display when one is known.
 */
#include "platform/gtk/uri_launcher.hpp"

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {

void launch_default_handler(GtkWindow* window, const std::string& uri, guint32 timestamp) {
  assert_main_thread();
  // A null window falls back to the default display.
  GdkDisplay* display = window ? gtk_widget_get_display(GTK_WIDGET(window)) : nullptr;
  if (!display) display = gdk_display_get_default();
  GObjectPtr<GdkAppLaunchContext> context;
  // Without any display the launch goes without context, so without the timestamp.
  if (display) {
    context = adopt(gdk_display_get_app_launch_context(display));
    gdk_app_launch_context_set_timestamp(context.get(), timestamp);
  }
  // Started asynchronously: the main loop does not wait for the handler's
  // process or its D-Bus activation.
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        guarded([&] {
          // Takes ownership of the copy passed as data, so the caller's string need not outlive
          // the launch.
          GCharPtr uri(static_cast<char*>(data));
          GError* raw = nullptr;
          if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
            GErrorPtr error(raw);
            g_debug("no handler opened %s: %s", uri.get(), error ? error->message : "");
          }
        });
      },
      g_strdup(uri.c_str()));
}

}  // namespace platform::gtk
