// Window and web-view commands. Each acts on the window named by the
// `label` argument, else on the calling window.
#include <array>
#include <optional>
#include <string>

#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_args.hpp"

namespace platform {
namespace {

// An explicit `label` wins; without one, the calling window's label is used. If reading `label`
// fails, the call fails rather than falling back to the caller. An unknown label is an error that
// quotes the label searched for.
Result<Window> target(const App& app, const CommandCall& call) {
  auto label = args::optional_string(call.args, call.name, "label");
  if (!label) return label.error();
  const std::string& wanted = label->value_or(call.window_label);
  if (auto window = app.get_window(wanted)) return *window;
  return Error{"no window has the label `" + wanted + "`"};
}

// Positions answer as {"x","y"} and sizes as {"width","height"}; monitors reuse both shapes.
Json position_json(PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }
Json size_json(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

// An empty monitor name is answered as null. workArea nests the same position and size shapes as
// the monitor itself.
Json monitor_json(const Monitor& m) {
  return {
      {"name", m.name.empty() ? Json(nullptr) : Json(m.name)},
      {"position", position_json(m.position)},
      {"size", size_json(m.size)},
      {"workArea",
       {{"position", position_json(m.work_area.position)}, {"size", size_json(m.work_area.size)}}},
      {"scaleFactor", m.scale_factor}};
}

// No monitor answers null, not an error.
Json optional_monitor_json(const std::optional<Monitor>& m) {
  return m ? monitor_json(*m) : Json(nullptr);
}

// Passes a failed read's error through untouched and converts only a value, so each reader
// supplies just its to-JSON step.
template <class T, class ToJson>
Result<Json> as_json(const Result<T>& read, ToJson to_json) {
  if (!read) return read.error();
  return to_json(*read);
}

// Actions with no result answer null on success.
Result<Json> done(const Result<void>& result) {
  if (!result) return result.error();
  return Json(nullptr);
}

// Runs `body` on the target window and answers what it returns.
template <class Body>
void on_target(App& app, const CommandCall& call, Body body) {
  auto window = target(app, call);
  // When the window cannot be found, `body` never runs.
  if (!window) return settle(call, window.error());
  settle(call, body(*window));
}

// A reading of the window's facts.
template <class Read>
void fact(App& app, const CommandCall& call, Read read) {
  // Reads one facts snapshot per call; if that read fails, its error is the answer, so each fact
  // command only picks a field.
  on_target(app, call, [&](const Window& window) -> Result<Json> {
    auto facts = window.facts();
    if (!facts) return facts.error();
    return read(*facts);
  });
}

// One instance per bool member of WindowFacts: flag<&WindowFacts::visible> answers f.visible as
// true or false, so each is_* command needs no function of its own.
template <bool WindowFacts::*Flag>
void flag(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) -> Result<Json> { return Json(f.*Flag); });
}

Result<Json> known_position(const std::optional<PhysicalPosition>& position) {
  // A missing position is an error, unlike a missing monitor, which answers null.
  if (!position) return Error{"this desktop does not tell window positions"};
  return position_json(*position);
}

// Lists every window of the app, not only the caller's; `label` is not read.
void list(App& app, const CommandCall& call) {
  Json labels = Json::array();
  for (const auto& window : app.windows()) labels.push_back(window.label());
  settle(call, labels);
}

void scale_factor(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) -> Result<Json> { return Json(f.scale_factor); });
}

void inner_position(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) { return known_position(f.inner_position); });
}

void outer_position(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) { return known_position(f.outer_position); });
}

void inner_size(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) -> Result<Json> { return size_json(f.inner_size); });
}

void outer_size(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) -> Result<Json> { return size_json(f.outer_size); });
}

void title(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) -> Result<Json> { return Json(f.title); });
}

void current_monitor(App& app, const CommandCall& call) {
  fact(app, call,
       [](const WindowFacts& f) -> Result<Json> { return optional_monitor_json(f.monitor); });
}

// Unlike current_monitor, this asks the window directly rather than the facts snapshot.
void primary_monitor(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) {
    return as_json(window.primary_monitor(), optional_monitor_json);
  });
}

void available_monitors(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) {
    return as_json(window.available_monitors(), [](const std::vector<Monitor>& monitors) {
      Json out = Json::array();
      for (const auto& m : monitors) out.push_back(monitor_json(m));
      return out;
    });
  });
}

// Both coordinates are required and are read before the target window. A monitor's rectangle
// includes its left and top edges but not its right and bottom: for a 1920x1080 monitor at (0,0),
// the point (1919,0) matches it and (1920,0) does not. The first match in available_monitors order
// wins, and no match answers null.
void monitor_from_point(App& app, const CommandCall& call) {
  auto x = args::integer(call.args, call.name, "x");
  if (!x) return settle(call, x.error());
  auto y = args::integer(call.args, call.name, "y");
  if (!y) return settle(call, y.error());
  on_target(app, call, [&](const Window& window) {
    return as_json(window.available_monitors(), [&](const std::vector<Monitor>& monitors) {
      for (const auto& m : monitors)
        if (*x >= m.position.x && *x < m.position.x + m.size.width && *y >= m.position.y &&
            *y < m.position.y + m.size.height)
          return monitor_json(m);
      return Json(nullptr);
    });
  });
}

void cursor_position(App& app, const CommandCall& call) {
  on_target(app, call,
            [](const Window& window) { return as_json(window.cursor_position(), position_json); });
}

void theme(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) {
    // Any theme other than dark is answered as "light".
    return as_json(window.theme(),
                   [](Theme theme) { return Json(theme == Theme::dark ? "dark" : "light"); });
  });
}

void toggle_maximize(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.toggle_maximize()); });
}

void show(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.show()); });
}

void hide(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.hide()); });
}

// As the close button: the window's handlers may keep it.
void close(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.close()); });
}

void set_focus(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.set_focus()); });
}

void set_badge_count(App& app, const CommandCall& call) {
  // `count` may be absent; the optional is passed to set_badge_count as read, not replaced here.
  auto count = args::optional_integer(call.args, call.name, "count");
  if (!count) return settle(call, count.error());
  on_target(app, call, [&](const Window& window) { return done(window.set_badge_count(*count)); });
}

void webview_list(App& app, const CommandCall& call) {
  // Each window holds one web view, which carries the window's label.
  Json views = Json::array();
  for (const auto& window : app.windows())
    views.push_back({{"label", window.label()}, {"windowLabel", window.label()}});
  settle(call, views);
}

// Web-view geometry comes from the same facts snapshot as the window's.
void webview_position(App& app, const CommandCall& call) {
  fact(app, call,
       [](const WindowFacts& f) -> Result<Json> { return position_json(f.web_view.position); });
}

void webview_size(App& app, const CommandCall& call) {
  fact(app, call, [](const WindowFacts& f) -> Result<Json> { return size_json(f.web_view.size); });
}

void webview_toggle_devtools(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.toggle_devtools()); });
}

void webview_print(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.print()); });
}

void webview_set_zoom(App& app, const CommandCall& call) {
  // `value` is required and read before the target window, so a missing zoom is reported even when
  // the label is also wrong.
  auto value = args::number(call.args, call.name, "value");
  if (!value) return settle(call, value.error());
  on_target(app, call, [&](const Window& window) { return done(window.set_zoom(*value)); });
}

void webview_clear_all_browsing_data(App& app, const CommandCall& call) {
  on_target(app, call, [](const Window& window) { return done(window.clear_browsing_data()); });
}

// Reads and toggle_maximize are plain entries. show, hide, close, set_focus and set_badge_count
// are wrapped in outside_default_set.
constexpr std::array WINDOW_COMMANDS = {
    FrameworkCommand{"list", list},
    FrameworkCommand{"scale_factor", scale_factor},
    FrameworkCommand{"inner_position", inner_position},
    FrameworkCommand{"outer_position", outer_position},
    FrameworkCommand{"inner_size", inner_size},
    FrameworkCommand{"outer_size", outer_size},
    FrameworkCommand{"is_fullscreen", flag<&WindowFacts::fullscreen>},
    FrameworkCommand{"is_minimized", flag<&WindowFacts::minimized>},
    FrameworkCommand{"is_maximized", flag<&WindowFacts::maximized>},
    FrameworkCommand{"is_focused", flag<&WindowFacts::focused>},
    FrameworkCommand{"is_decorated", flag<&WindowFacts::decorated>},
    FrameworkCommand{"is_resizable", flag<&WindowFacts::resizable>},
    FrameworkCommand{"is_maximizable", flag<&WindowFacts::maximizable>},
    FrameworkCommand{"is_minimizable", flag<&WindowFacts::minimizable>},
    FrameworkCommand{"is_closable", flag<&WindowFacts::closable>},
    FrameworkCommand{"is_visible", flag<&WindowFacts::visible>},
    FrameworkCommand{"is_enabled", flag<&WindowFacts::enabled>},
    FrameworkCommand{"title", title},
    FrameworkCommand{"current_monitor", current_monitor},
    FrameworkCommand{"primary_monitor", primary_monitor},
    FrameworkCommand{"monitor_from_point", monitor_from_point},
    FrameworkCommand{"available_monitors", available_monitors},
    FrameworkCommand{"cursor_position", cursor_position},
    FrameworkCommand{"theme", theme},
    FrameworkCommand{"is_always_on_top", flag<&WindowFacts::always_on_top>},
    // They belong to mobile platforms.
    FrameworkCommand{"activity_name", unsupported},
    FrameworkCommand{"scene_identifier", unsupported},
    FrameworkCommand{"toggle_maximize", toggle_maximize},
    outside_default_set("show", show),
    outside_default_set("hide", hide),
    outside_default_set("close", close),
    outside_default_set("set_focus", set_focus),
    outside_default_set("set_badge_count", set_badge_count),
};

// Only the print, zoom and browsing-data actions are wrapped in outside_default_set here.
constexpr std::array WEBVIEW_COMMANDS = {
    FrameworkCommand{"list", webview_list},
    FrameworkCommand{"position", webview_position},
    FrameworkCommand{"size", webview_size},
    FrameworkCommand{"toggle_devtools", webview_toggle_devtools},
    outside_default_set("print", webview_print),
    outside_default_set("set_zoom", webview_set_zoom),
    outside_default_set("clear_all_browsing_data", webview_clear_all_browsing_data),
};

}  // namespace

ComponentSurface window_surface() { return {.key = "window", .commands = WINDOW_COMMANDS}; }
ComponentSurface webview_surface() { return {.key = "webview", .commands = WEBVIEW_COMMANDS}; }

}  // namespace platform
