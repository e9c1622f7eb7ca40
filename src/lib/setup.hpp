#pragma once

#include "platform/core/app.hpp"

namespace shell {

// Runs once when the event loop is ready: menus, tray, shortcut, the first
// page, the windows, the background tasks and the saved zoom.
platform::Result<void> setup_app(platform::App& app);

}  // namespace shell
