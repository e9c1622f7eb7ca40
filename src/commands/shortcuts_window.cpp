/*
 * Opens the keyboard shortcut window at most once. An existing window found by its label is shown
 * and focused. Otherwise a centred, fixed-size, non-resizable window is built from an embedded
 * page.
 */
#include "commands/shortcuts_window.hpp"

namespace shell {

platform::Result<void> open_shortcuts_window(platform::App& app) {
  // Failures to show or focus are ignored, so reusing the window always counts as success.
  if (auto window = app.get_window(SHORTCUTS_LABEL)) {
    (void)window->show();
    (void)window->set_focus();
    return platform::ok();
  }
  platform::WindowOptions options;
  options.label = SHORTCUTS_LABEL;
  options.title = "Keyboard Shortcuts";
  options.content = platform::WebContent::embedded("shortcuts.html");
  options.inner_size = {520, 620};
  options.resizable = false;
  options.centered = true;
  if (auto built = app.build_window(std::move(options)); !built) return built.error();
  return platform::ok();
}

CommandResult vq_open_shortcuts(platform::App& app, const platform::CommandCall&) {
  if (auto r = open_shortcuts_window(app); !r) return r.error();
  return platform::Json(nullptr);
}

}  // namespace shell
