#pragma once

#include "platform/app.hpp"

namespace shell {

// The application menu bar.
platform::Result<void> build_app_menu(platform::App& app);

}  // namespace shell
