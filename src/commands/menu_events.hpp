#pragma once

#include <string>

#include "platform/core/app.hpp"

namespace shell {

// The application-wide menu-event handler: acts on the main window for the
// ids of the menu bar and of the context menu; any other id does nothing.
// Failures are ignored and nothing is logged.
void handle_menu_event(platform::AppHandle app, const std::string& id);

// Help > Keyboard Shortcuts.
void menu_open_shortcuts(platform::App& app);

}  // namespace shell
