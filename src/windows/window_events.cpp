#include "windows/window_events.hpp"

#include <vector>

#include "lib/text.hpp"
#include "platform/base/json.hpp"

namespace shell {

platform::Result<void> emit_theme_change(platform::App& app, platform::Theme theme) {
  return app.emit("vq://theme-change", theme == platform::Theme::dark ? "dark" : "light");
}

std::optional<std::string> path_to_utf8_string(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

void handle_file_drop(platform::App& app, const platform::WindowEvent& event) {
  const auto* drag = std::get_if<platform::FileDrag>(&event);
  if (!drag || drag->phase != platform::FileDrag::Phase::drop) return;
  std::vector<std::string> paths;
  for (const auto& path : drag->paths)
    if (auto text = path_to_utf8_string(path)) paths.push_back(std::move(*text));
  if (paths.empty()) return;
  (void)app.emit("vq://file-drop", paths);
}

void handle_theme_change(platform::App& app, const platform::WindowEvent& event) {
  if (const auto* changed = std::get_if<platform::ThemeChanged>(&event))
    (void)emit_theme_change(app, changed->theme);
}

void handle_close_requested(const platform::Window& main, const platform::WindowEvent& event) {
  const auto* close = std::get_if<platform::CloseRequested>(&event);
  if (!close) return;
  // The tray, the global shortcut, a second launch or the failsafe shows it
  // again; only the quit paths end the process.
  close->prevent_close();
  (void)main.hide();
}

void install_window_handlers(platform::App& app, const platform::Window& main) {
  // Weak: the window, and with it these handlers, belongs to the app.
  std::weak_ptr<platform::App> weak = app.handle();
  main.on_window_event([weak](const platform::WindowEvent& event) {
    if (auto app = weak.lock()) handle_theme_change(*app, event);
  });
  main.on_window_event([weak](const platform::WindowEvent& event) {
    if (auto app = weak.lock()) handle_file_drop(*app, event);
  });
  // By its label, not by a copy of the window: a handler holding its own
  // window would keep it, and the handler, alive for good.
  main.on_window_event([weak, label = main.label()](const platform::WindowEvent& event) {
    if (auto app = weak.lock())
      if (auto window = app->get_window(label)) handle_close_requested(*window, event);
  });
}

}  // namespace shell
