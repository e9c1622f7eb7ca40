#pragma once

#include <filesystem>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform {

// Replaces a small file's whole content atomically: a temporary file beside
// it, then a rename, with missing folders created first. A crash or a second
// writer never leaves an empty or mixed file, and the temporary files that
// killed writes of the same file left behind are removed first. New files get
// 0666 less the process's file-creation mask, which is never read or changed.
// What stands at `path` is replaced whatever it is, a symbolic link as a
// link, except a folder: an empty one is removed first, one with anything in
// it stays and the write fails with "Is a directory".
Result<void> replace_file(const std::filesystem::path& path, std::string_view content);

}  // namespace platform
