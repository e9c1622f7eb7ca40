#pragma once

#include <string>
#include <string_view>

#include "platform/core/app.hpp"

namespace shell {

// Fills APP_HANDLE once; later calls are ignored. Until then append_log
// drops its lines.
void set_app_handle(platform::AppHandle app);

// `message` with its control characters escaped (a line feed as \n, others
// as \xNN or \u00NN), so that what a file, a URL or an error text carries
// can never start a line of its own.
std::string one_line(std::string_view message);

// Appends one_line(message) and "\n" to "vq-desktop.log" in the data
// directory. Never fails visibly; callable from any thread.
void append_log(std::string_view message);

// Writes one_line(message) to standard error, then appends it to the log.
void print_and_log(std::string_view message);

}  // namespace shell
