#pragma once

#include <span>
#include <string_view>

#include "platform/assets/assets.hpp"
#include "platform/core/context.hpp"

namespace shell {

// The policy of the built-in pages: nine directives joined by "; ".
extern const std::string_view CONTENT_SECURITY_POLICY;

// The package identity with `version` parsed as a semantic version. Panics
// when it is not one.
platform::PackageIdentity make_package_identity(std::string_view version);

// The compiled-in application context, with its own copy of `assets`; its
// access lists grant the shell's `commands` (the names of its command table).
platform::AppContext build_app_context(platform::EmbeddedAssets assets,
                                       std::span<const std::string_view> commands);

}  // namespace shell
