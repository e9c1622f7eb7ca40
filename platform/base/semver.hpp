#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// "MAJOR.MINOR.PATCH", then optionally "-" and dot-separated pre-release
// identifiers, then optionally "+" and dot-separated build identifiers, as
// Semantic Versioning 2.0.0 writes them.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace platform
