#pragma once

#include <filesystem>

#include "platform/base/result.hpp"

namespace platform::gtk {

// Where the page-API web extension of `program` (its canonical path) lives:
// the installed folder at its fixed place relative to the program's, or, in a
// build with QUORVANTA_BUILD_TREE_EXTENSION, the build tree's folder for a
// program inside the build tree.
std::filesystem::path web_extension_dir_for(const std::filesystem::path& program);

// That folder for the running program, when the extension is there.
Result<std::filesystem::path> find_web_extension_dir();

}  // namespace platform::gtk
