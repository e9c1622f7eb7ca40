#pragma once

#include <span>
#include <string_view>

#include "platform/core/app.hpp"

namespace shell {

// The application's command handler: true when the command's task started.
bool dispatch_command(platform::AppHandle app, platform::CommandCall call);

// The names of the command table, in its order: what dispatch_command knows,
// and what the access lists grant (build_app_context takes them from here).
std::span<const std::string_view> shell_command_names();

}  // namespace shell
