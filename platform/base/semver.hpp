#pragma once

#include <string_view>

#include "platform/base/result.hpp"
#include "platform/core/context.hpp"

namespace platform {

// "MAJOR.MINOR.PATCH", then optionally "-" and dot-separated pre-release
// identifiers, then optionally "+" and dot-separated build identifiers, as
// Semantic Versioning 2.0.0 writes them.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace platform
