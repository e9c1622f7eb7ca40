#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace asset_table {

// One file of the frontend folder: its path with a leading "/" and forward
// slashes, and its bytes.
struct SourceFile {
  std::string path;
  std::vector<std::uint8_t> content;
};

// The part of `path` after its last dot, in lower case; "" without one.
std::string extension_of(std::string_view path);

// Every regular file under `root`, sorted by path bytes.
platform::Result<std::vector<SourceFile>> read_tree(const std::filesystem::path& root);

// A perfect hash over a fixed key set: key k lives at
// slots[asset_path_hash(k, seed) % slots.size()]; unused slots hold the
// number of keys.
struct SlotTable {
  std::uint64_t seed = 0;
  std::vector<std::size_t> slots;
};
SlotTable perfect_hash(const std::vector<std::string_view>& keys);

// The C++ source that defines `name` (a platform::EmbeddedAssets) in
// namespace `ns` from `files`: each file as one brotli stream, a script hash
// per script file, and a hash list per HTML page for its inline code.
platform::Result<std::string> table_source(const std::vector<SourceFile>& files,
                                           std::string_view ns, std::string_view name);

}  // namespace asset_table
