#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"

namespace platform {

// The error of an asset that the application does not carry.
inline Error asset_not_found(const std::string& message) {
  return Error{"asset not found: " + message};
}

enum class CspHashKind { script, style };

// A policy source expression such as 'sha256-…'.
struct CspHash {
  CspHashKind kind;
  std::string_view text;
};

// One file: its path with a leading "/", and its bytes as one brotli stream.
struct EmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> stored;
};

struct PageHashes {
  std::string_view path;
  std::span<const CspHash> hashes;
};

// The table that the build generates from the frontend folder. It refers to
// constant data of the program and owns nothing.
struct EmbeddedAssets {
  std::span<const EmbeddedFile> files;
  std::span<const CspHash> global_hashes;
  std::span<const PageHashes> page_hashes;
  // Perfect hashes over the final paths: the one index that may hold `path`.
  std::size_t (*file_slot)(std::string_view path) = nullptr;
  std::size_t (*page_slot)(std::string_view path) = nullptr;
};

// Serves the embedded files, decompressing on every lookup.
class AssetProvider {
 public:
  explicit AssetProvider(EmbeddedAssets table) : table_(table) {}

  void assets_setup() {}
  std::optional<std::vector<std::uint8_t>> asset_lookup(std::string_view path) const;
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> asset_list() const;
  std::vector<CspHash> page_script_hashes(std::string_view path) const;

 private:
  EmbeddedAssets table_;
};

// Decodes one complete brotli stream; nothing when it is corrupt, truncated
// or followed by more input.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace platform
