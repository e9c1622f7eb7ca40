#pragma once

#include <string>
#include <vector>

#include "platform/core/app.hpp"

namespace shell {

// The links of the application's scheme that the program was started with.
platform::Result<std::vector<std::string>> current_deep_links(const platform::App& app);

}  // namespace shell
