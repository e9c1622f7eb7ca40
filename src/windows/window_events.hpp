#pragma once

#include "platform/app.hpp"

namespace shell {

// Sends vq://theme-change with "dark" or "light".
platform::Result<void> emit_theme_change(platform::App& app, platform::Theme theme);

// The main window's theme, file-drop and close handlers.
void install_window_handlers(platform::App& app, const platform::Window& main);

}  // namespace shell
