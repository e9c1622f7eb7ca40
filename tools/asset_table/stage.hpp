#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.hpp"

namespace asset_table {

// The text that stands for the web application's origin in text files.
inline constexpr std::string_view ORIGIN_PLACEHOLDER = "@QUORVANTA_WEB_ORIGIN@";

// Replaces `stage` with a copy of every file under `source` (none when it
// does not exist). In text files, by extension, every ORIGIN_PLACEHOLDER
// becomes `origin`; every other byte is copied as it is.
platform::Result<void> stage_tree(const std::filesystem::path& source,
                                  const std::filesystem::path& stage, std::string_view origin);

}  // namespace asset_table
