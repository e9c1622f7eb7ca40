#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The whole content of a small regular file, or none: a file that is
// missing, unreadable, larger than `max_bytes`, or not a regular file at all
// (a directory, a FIFO, a device behind a link) reads as absent. The open
// never blocks, so a FIFO planted at the path cannot hang the caller.
std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::size_t max_bytes);

}  // namespace platform
