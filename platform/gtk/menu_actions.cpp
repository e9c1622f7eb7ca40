/*
 * Registers one GSimpleAction per table row on the application's action map. Each action is either
 * disabled or connected to its handler through a heap-allocated Binding that carries the
 * application and the App. Own menu items share two string-parameter actions whose target is the
 * item id, and choose forwards that id to the App's menu handler. The ready-made kinds act on the
 * first visible window in the application's window list, and editing commands go to that window's
 * direct web-view child.
 */
#include "platform/gtk/menu_actions.hpp"

#include <webkit2/webkit2.h>

#include <array>

#include "platform/core/context.hpp"
#include "platform/gtk/app_icon.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/menu_model.hpp"

namespace platform::gtk {
namespace {

struct Target {
  GtkApplication* application;
  App* app;
};

using Action = void (*)(const Target&, GVariant* parameter);

// The most recently focused window of the application that shows.
GtkWindow* frontmost(const Target& target) {
  // Returns null when no window is visible, and every handler here tolerates that.
  for (GList* l = gtk_application_get_windows(target.application); l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) return GTK_WINDOW(l->data);
  return nullptr;
}

WebKitWebView* frontmost_web_view(const Target& target) {
  GtkWindow* window = frontmost(target);
  // Only a web view that is the window's direct child counts; any other child gives null, and the
  // editing commands then do nothing.
  GtkWidget* child = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
  return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

// A const char* template parameter needs the address of an object with linkage, which is why the
// commands are copied into the named arrays below.
template <const char* command>
void edit(const Target& target, GVariant*) {
  if (WebKitWebView* view = frontmost_web_view(target))
    webkit_web_view_execute_editing_command(view, command);
}

constexpr char UNDO[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char REDO[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char CUT[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char COPY[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char PASTE[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char SELECT_ALL[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

void choose(const Target& target, GVariant* parameter) {
  // The parameter is a string because both own-item actions are created with
  // G_VARIANT_TYPE_STRING, and only the enabled one ever runs.
  target.app->menu_event(g_variant_get_string(parameter, nullptr));
}

void about(const Target& target, GVariant*) {
  const CompiledConfig& config = target.app->context().config;
  // Without a logo of its own the dialog shows a missing image.
  const AppIcon icon = find_app_icon(target.app->context());
  GObjectPtr<GdkPixbuf> pixels = icon.pixels ? pixbuf_of(*icon.pixels) : nullptr;
  // A theme name wins over pixels. With a name the dialog gets "logo-icon-name"; otherwise it gets
  // "logo" with the pixbuf, which may be null. The cast gives both branches of the conditional one
  // type for the varargs list.
  const bool named = !icon.theme_name.empty();
  gtk_show_about_dialog(frontmost(target), "program-name", config.product_name.c_str(), "version",
                        config.version.c_str(), named ? "logo-icon-name" : "logo",
                        named ? static_cast<const void*>(icon.theme_name.c_str()) : pixels.get(),
                        nullptr);
}

// Hides every window of the application, shown or not; none is destroyed.
void hide(const Target& target, GVariant*) {
  for (GList* l = gtk_application_get_windows(target.application); l; l = l->next)
    gtk_widget_hide(GTK_WIDGET(l->data));
}

void quit(const Target& target, GVariant*) { target.app->exit(0); }

void close_window(const Target& target, GVariant*) {
  // A close request: the window's own close handlers decide.
  if (GtkWindow* window = frontmost(target)) gtk_window_close(window);
}

void fullscreen(const Target& target, GVariant*) {
  GtkWindow* window = frontmost(target);
  // The GdkWindow exists only once the window is realised; before that the toggle does nothing.
  GdkWindow* surface = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  if (!surface) return;
  if (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN)
    gtk_window_unfullscreen(window);
  else
    gtk_window_fullscreen(window);
}

void minimize(const Target& target, GVariant*) {
  if (GtkWindow* window = frontmost(target)) gtk_window_iconify(window);
}

void maximize(const Target& target, GVariant*) {
  GtkWindow* window = frontmost(target);
  if (!window) return;
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

struct ActionRow {
  const char* name;
  Action run;  // null: shown greyed, never run
  const GVariantType* parameter;
};

struct Binding {
  Target target;
  Action run;
};

}  // namespace

void install_menu_actions(GtkApplication* application, App& app) {
  // The array size must match the row count. Each predefined row takes its name from
  // predefined_action, so its spelling matches the action names in the menu model.
  static const std::array<ActionRow, 15> actions = {{
      {MENU_ITEM_ACTION, choose, G_VARIANT_TYPE_STRING},
      {DISABLED_MENU_ITEM_ACTION, nullptr, G_VARIANT_TYPE_STRING},
      {predefined_action(PredefinedKind::about), about, nullptr},
      {predefined_action(PredefinedKind::hide), hide, nullptr},
      {predefined_action(PredefinedKind::quit), quit, nullptr},
      {predefined_action(PredefinedKind::close_window), close_window, nullptr},
      {predefined_action(PredefinedKind::undo), edit<UNDO>, nullptr},
      {predefined_action(PredefinedKind::redo), edit<REDO>, nullptr},
      {predefined_action(PredefinedKind::cut), edit<CUT>, nullptr},
      {predefined_action(PredefinedKind::copy), edit<COPY>, nullptr},
      {predefined_action(PredefinedKind::paste), edit<PASTE>, nullptr},
      {predefined_action(PredefinedKind::select_all), edit<SELECT_ALL>, nullptr},
      {predefined_action(PredefinedKind::fullscreen), fullscreen, nullptr},
      {predefined_action(PredefinedKind::minimize), minimize, nullptr},
      {predefined_action(PredefinedKind::maximize), maximize, nullptr},
  }};
  for (const auto& row : actions) {
    // The action map keeps its own reference once the action is added. Adding a name that already
    // exists replaces the old action.
    GObjectPtr<GSimpleAction> action(g_simple_action_new(row.name, row.parameter));
    // A disabled action greys every menu item that targets it.
    if (!row.run) {
      g_simple_action_set_enabled(action.get(), FALSE);
    } else {
      // The destroy notify deletes the Binding when the handler is disconnected, so each action
      // owns exactly one Binding.
      g_signal_connect_data(
          action.get(), "activate",
          G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, gpointer data) {
            guarded([&] {
              auto* binding = static_cast<Binding*>(data);
              binding->run(binding->target, parameter);
            });
          }),
          new Binding{{application, &app}, row.run},
          [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags{});
    }
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
  }
}

}  // namespace platform::gtk
