#pragma once

#include <string>

#include "platform/app.hpp"

namespace shell {

// The application's command handler: true when the command's task started.
bool dispatch_command(platform::AppHandle app, platform::CommandCall call);

// The application-wide menu-event handler.
void handle_menu_event(platform::AppHandle app, const std::string& id);

}  // namespace shell
