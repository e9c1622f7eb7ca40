#include "commands/desktop_integration.hpp"

namespace shell {

// Menus, tray and shortcut come with their own module; until then the shell
// starts without them.
platform::Result<void> build_app_menu(platform::App&) { return platform::ok(); }

platform::Result<void> build_tray(platform::App&) { return platform::ok(); }

platform::Result<void> register_global_shortcut(platform::App&) { return platform::ok(); }

}  // namespace shell
