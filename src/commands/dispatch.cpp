#include "commands/dispatch.hpp"

namespace shell {

// The shell's commands and menus are not wired yet: no name is known.
bool dispatch_command(platform::AppHandle, platform::CommandCall) { return false; }

void handle_menu_event(platform::AppHandle, const std::string&) {}

}  // namespace shell
