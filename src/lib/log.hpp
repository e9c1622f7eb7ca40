#pragma once

#include <string_view>

#include "platform/app.hpp"

namespace shell {

// Fills APP_HANDLE once; later calls are ignored. Until then append_log
// drops its lines.
void set_app_handle(platform::AppHandle app);

// Appends `message` and "\n" to "vq-desktop.log" in the data directory.
// Never fails visibly; callable from any thread.
void append_log(std::string_view message);

// Writes the line to standard error, then appends it to the log.
void print_and_log(std::string_view message);

}  // namespace shell
