#pragma once

#include <string>

#include "platform/core/app.hpp"

namespace shell {

// The application's command handler: true when the command's task started.
bool dispatch_command(platform::AppHandle app, platform::CommandCall call);

}  // namespace shell
