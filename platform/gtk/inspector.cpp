#include "platform/gtk/inspector.hpp"

#include <utility>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char STATE_KEY[] = "desktop-inspector";

struct InspectorState {
  // The tools have shown, attached or in a window of their own, since they
  // last closed.
  bool shown = false;
  // A toggle came while they were opening: they close once they show.
  bool close_when_shown = false;
  guint close_source = 0;

  ~InspectorState() {
    if (close_source) g_source_remove(close_source);
  }
};

InspectorState* state_of(WebKitWebInspector* inspector) {
  return static_cast<InspectorState*>(g_object_get_data(G_OBJECT(inspector), STATE_KEY));
}

gboolean close_waiting(gpointer data) {
  guarded([&] {
    auto* inspector = WEBKIT_WEB_INSPECTOR(data);
    InspectorState* state = state_of(inspector);
    state->close_source = 0;
    // A toggle since they showed may have taken the close back.
    if (std::exchange(state->close_when_shown, false)) webkit_web_inspector_close(inspector);
  });
  return G_SOURCE_REMOVE;
}

gboolean shown(WebKitWebInspector* inspector, gpointer) {
  guarded([&] {
    InspectorState* state = state_of(inspector);
    state->shown = true;
    // Not from inside WebKit's own showing: once that is done.
    if (state->close_when_shown && !state->close_source)
      state->close_source = g_idle_add(close_waiting, inspector);
  });
  return FALSE;
}

void closed(WebKitWebInspector* inspector, gpointer) {
  guarded([&] {
    InspectorState* state = state_of(inspector);
    state->shown = state->close_when_shown = false;
  });
}

}  // namespace

void watch_inspector(WebKitWebView* view) {
  assert_main_thread();
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  if (state_of(inspector)) return;
  // The state and its waiting close go with the inspector.
  g_object_set_data_full(G_OBJECT(inspector), STATE_KEY, new InspectorState,
                         [](gpointer data) { delete static_cast<InspectorState*>(data); });
  g_signal_connect(inspector, "attach", G_CALLBACK(shown), nullptr);
  g_signal_connect(inspector, "open-window", G_CALLBACK(shown), nullptr);
  g_signal_connect(inspector, "closed", G_CALLBACK(closed), nullptr);
}

bool toggle_inspector(WebKitWebView* view) {
  assert_main_thread();
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
    return false;
  watch_inspector(view);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  InspectorState& state = *state_of(inspector);
  if (!webkit_web_inspector_get_web_view(inspector)) {
    state.shown = state.close_when_shown = false;
    webkit_web_inspector_show(inspector);
  } else if (!state.shown || state.close_when_shown) {
    // Still opening, or already to close once shown: this toggle turns the
    // one before it around.
    state.close_when_shown = !state.close_when_shown;
  } else {
    webkit_web_inspector_close(inspector);
  }
  return true;
}

}  // namespace platform::gtk
