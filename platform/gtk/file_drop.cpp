#include "platform/gtk/file_drop.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char STATE_KEY[] = "desktop-file-drag";

struct StrvFree {
  void operator()(char** strings) const { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<char*, StrvFree>;

// One view's drag in progress. GTK says "leave" just before "drop", so a
// leave is only told once the same dispatch has brought no drop.
struct DragState {
  explicit DragState(std::function<void(const FileDrag&)> to) : report(std::move(to)) {}

  std::function<void(const FileDrag&)> report;
  GObjectPtr<GdkDragContext> context;
  // Once the drag's URI list has come; empty when it names no local file.
  std::optional<std::vector<std::filesystem::path>> paths;
  bool entered = false;
  bool drop_pending = false;
  guint leave_source = 0;

  ~DragState() {
    if (leave_source) g_source_remove(leave_source);
  }

  void tell(FileDrag::Phase phase) { report(FileDrag{phase, *paths}); }

  void reset() {
    if (leave_source) g_source_remove(std::exchange(leave_source, 0));
    context.reset();
    paths.reset();
    entered = drop_pending = false;
  }

  void begin(GdkDragContext* drag) {
    // A new drag before the last one's leave was told: tell it now.
    if (leave_source) {
      g_source_remove(std::exchange(leave_source, 0));
      if (entered) tell(FileDrag::Phase::leave);
    }
    reset();
    context = retain(drag);
  }

  // From the leave's idle source, which ends with this call.
  void finish_leave() {
    leave_source = 0;
    if (entered) tell(FileDrag::Phase::leave);
    reset();
  }
};

DragState* state_of(gpointer widget) {
  return widget ? static_cast<DragState*>(g_object_get_data(G_OBJECT(widget), STATE_KEY)) : nullptr;
}

// Local files of a text/uri-list, in its order; other URIs are no files here.
std::vector<std::filesystem::path> local_files(GtkSelectionData* data) {
  std::vector<std::filesystem::path> files;
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris) return files;
  const char* own_host = g_get_host_name();
  for (char** uri = uris.get(); *uri; ++uri) {
    char* host = nullptr;
    GCharPtr name(g_filename_from_uri(*uri, &host, nullptr));
    GCharPtr host_owner(host);
    if (!name) continue;
    std::string_view h = host ? host : "";
    if (!h.empty() && h != "localhost" && h != own_host) continue;
    files.emplace_back(std::string(name.get()));
  }
  return files;
}

// WebKit answers drag-motion and drag-drop in handlers that end the signal's
// emission, so those two are seen through emission hooks, which run before
// any handler.
gboolean motion_hook(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  guarded([&] {
    if (count < 2) return;
    DragState* state = state_of(g_value_get_object(&values[0]));
    auto* drag = GDK_DRAG_CONTEXT(g_value_get_object(&values[1]));
    if (!state || !drag) return;
    if (state->context.get() != drag)
      state->begin(drag);
    else if (state->entered)
      state->tell(FileDrag::Phase::over);
  });
  return TRUE;
}

gboolean drop_hook(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  guarded([&] {
    if (count < 2) return;
    DragState* state = state_of(g_value_get_object(&values[0]));
    auto* drag = GDK_DRAG_CONTEXT(g_value_get_object(&values[1]));
    if (!state || !drag || state->context.get() != drag) return;
    if (state->leave_source) g_source_remove(std::exchange(state->leave_source, 0));
    if (!state->paths) {
      // The view asked for the data when the drag entered; it is still on
      // its way.
      state->drop_pending = true;
      return;
    }
    if (!state->paths->empty()) state->tell(FileDrag::Phase::drop);
    state->reset();
  });
  return TRUE;
}

void install_hooks() {
  assert_main_thread();
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  g_signal_add_emission_hook(g_signal_lookup("drag-motion", GTK_TYPE_WIDGET), 0, motion_hook,
                             nullptr, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("drag-drop", GTK_TYPE_WIDGET), 0, drop_hook, nullptr,
                             nullptr);
}

void data_received(GtkWidget* widget, GdkDragContext* drag, gint, gint, GtkSelectionData* data,
                   guint, guint, gpointer) {
  guarded([&] {
    DragState* state = state_of(widget);
    if (!state || state->context.get() != drag || state->paths) return;
    GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
    if (!target || std::string_view(target.get()) != "text/uri-list") return;
    state->paths = local_files(data);
    if (state->drop_pending) {
      if (!state->paths->empty()) state->tell(FileDrag::Phase::drop);
      state->reset();
    } else if (!state->paths->empty()) {
      state->entered = true;
      state->tell(FileDrag::Phase::enter);
    }
  });
}

void drag_left(GtkWidget* widget, GdkDragContext* drag, guint, gpointer) {
  guarded([&] {
    DragState* state = state_of(widget);
    if (!state || state->context.get() != drag || state->leave_source) return;
    state->leave_source = g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
          guarded([&] { static_cast<DragState*>(data)->finish_leave(); });
          return G_SOURCE_REMOVE;
        },
        state, nullptr);
  });
}

}  // namespace

void watch_file_drags(GtkWidget* view, std::function<void(const FileDrag&)> report) {
  install_hooks();
  g_object_set_data_full(G_OBJECT(view), STATE_KEY, new DragState(std::move(report)),
                         [](gpointer data) { delete static_cast<DragState*>(data); });
  g_signal_connect(view, "drag-data-received", G_CALLBACK(data_received), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(drag_left), nullptr);
}

}  // namespace platform::gtk
