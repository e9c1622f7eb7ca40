#include "platform/gtk/inspector.hpp"

#include <utility>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char STATE_KEY[] = "desktop-inspector";

enum class Phase { closed, opening, shown };

struct InspectorState {
  Phase phase = Phase::closed;
  // A toggle came while they were opening: they close once they show.
  bool close_when_shown = false;
  // Our own close is under way: the closed signal it brings is expected.
  bool closing = false;
  // This opening was asked for again after WebKit closed it unshown.
  bool shown_again = false;
  guint settle_source = 0;

  ~InspectorState() {
    if (settle_source) g_source_remove(settle_source);
  }
};

InspectorState* state_of(WebKitWebInspector* inspector) {
  return static_cast<InspectorState*>(g_object_get_data(G_OBJECT(inspector), STATE_KEY));
}

void close_tools(WebKitWebInspector* inspector, InspectorState& state) {
  state.closing = true;
  webkit_web_inspector_close(inspector);
  state.closing = false;
  state.phase = Phase::closed;
}

// Brings WebKit in line with the state, out of WebKit's own signals.
gboolean settle(gpointer data) {
  guarded([&] {
    auto* inspector = WEBKIT_WEB_INSPECTOR(data);
    InspectorState& state = *state_of(inspector);
    state.settle_source = 0;
    if (state.phase == Phase::shown && std::exchange(state.close_when_shown, false))
      close_tools(inspector, state);
    else if (state.phase == Phase::opening)
      webkit_web_inspector_show(inspector);
  });
  return G_SOURCE_REMOVE;
}

void settle_later(WebKitWebInspector* inspector, InspectorState& state) {
  if (!state.settle_source) state.settle_source = g_idle_add(settle, inspector);
}

gboolean shown(WebKitWebInspector* inspector, gpointer) {
  guarded([&] {
    InspectorState& state = *state_of(inspector);
    state.phase = Phase::shown;
    if (state.close_when_shown) settle_later(inspector, state);
  });
  return FALSE;
}

void closed(WebKitWebInspector* inspector, gpointer) {
  guarded([&] {
    InspectorState& state = *state_of(inspector);
    if (state.closing) return;
    // The end of the tools closed just before reaches WebKit late and closes
    // the ones opening now, which nobody has seen: they are asked for again,
    // once, or a toggle would be lost.
    if (state.phase == Phase::opening && !state.shown_again) {
      state.shown_again = true;
      settle_later(inspector, state);
      return;
    }
    state.phase = Phase::closed;
    state.close_when_shown = false;
  });
}

}  // namespace

void watch_inspector(WebKitWebView* view) {
  assert_main_thread();
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  if (state_of(inspector)) return;
  // The state and its waiting work go with the inspector.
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
  switch (state.phase) {
    case Phase::closed:
      state.phase = Phase::opening;
      state.close_when_shown = state.shown_again = false;
      webkit_web_inspector_show(inspector);
      break;
    case Phase::opening:
      // This toggle turns the one before it around.
      state.close_when_shown = !state.close_when_shown;
      break;
    case Phase::shown:
      // Shown with their close still waiting, this toggle takes it back.
      if (!std::exchange(state.close_when_shown, false)) close_tools(inspector, state);
      break;
  }
  return true;
}

}  // namespace platform::gtk
