#pragma once

#include <string>
#include <vector>

#include "platform/app.hpp"

namespace shell {

// A second launch handed its arguments to this instance.
void handle_second_instance(platform::AppHandle app, std::vector<std::string> args,
                            std::string cwd);

// Registers the listener of links opened while the shell runs.
void listen_deep_links(const platform::AppHandle& app);

}  // namespace shell
