#include "commands/desktop_integration.hpp"

namespace shell {

// The menu bar comes with its own module; until then the shell
// starts without them.
platform::Result<void> build_app_menu(platform::App&) { return platform::ok(); }

}  // namespace shell
