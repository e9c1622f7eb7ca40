#pragma once

#include "platform/app.hpp"

namespace shell {

// The application menu bar.
platform::Result<void> build_app_menu(platform::App& app);

// The tray icon with its menu.
platform::Result<void> build_tray(platform::App& app);

// The one global shortcut; its failure only prints a line.
platform::Result<void> register_global_shortcut(platform::App& app);

}  // namespace shell
