#include "windows/window_events.hpp"

namespace shell {

platform::Result<void> emit_theme_change(platform::App& app, platform::Theme theme) {
  return app.emit("vq://theme-change", theme == platform::Theme::dark ? "dark" : "light");
}

// Theme changes, file drops and close requests are handled with their own
// module; until then the platform's defaults apply.
void install_window_handlers(platform::App&, const platform::Window&) {}

}  // namespace shell
