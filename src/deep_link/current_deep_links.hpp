#pragma once

#include <string>
#include <vector>

#include "platform/app.hpp"

namespace shell {

// The links of the application's scheme that the program was started with.
platform::Result<std::vector<std::string>> current_deep_links(const platform::App& app);

}  // namespace shell
