#pragma once

#include <filesystem>

#include "platform/result.hpp"

namespace platform::gtk {

// The directory that holds the page-API web extension: "web-extensions"
// beside the running executable, else the one in the build tree.
Result<std::filesystem::path> find_web_extension_dir();

}  // namespace platform::gtk
