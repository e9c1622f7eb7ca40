#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.hpp"

namespace shell {

// Replaces a small state file atomically: a temp file in the same folder,
// then a rename, with the folder created first. A crash or a second writer
// never leaves an empty or mixed file. The error says why it could not.
platform::Result<void> replace_state_file(const std::filesystem::path& path,
                                          std::string_view content);

}  // namespace shell
