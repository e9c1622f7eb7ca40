#pragma once

#include <string>
#include <vector>

#include "platform/core/app.hpp"

namespace shell {

// A second launch handed its arguments to this instance: the main window
// comes forward and every link of the application's scheme among the
// arguments is delivered to the page, in order. The working directory plays
// no part.
void handle_second_instance(platform::AppHandle app, std::vector<std::string> args,
                            std::string cwd);

}  // namespace shell
