#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/acl/access_table.hpp"

namespace shell {

// `commands` are the names of the shell's command table, which the shell
// hands in: the access lists grant those and no other.

// The allow and the deny permission of each shell command; nothing else.
platform::acl::Manifest shell_manifest(std::span<const std::string_view> commands);

// Every manifest the context carries: the framework's and the shell's.
platform::acl::Manifests app_manifests(std::span<const std::string_view> commands);

// What the main and the splash window may call; the shortcut window has no
// capability at all. The splash's grant names its Retry command: without that
// command among `commands` the capabilities do not resolve.
std::vector<platform::acl::Capability> window_capabilities(
    std::span<const std::string_view> commands);

}  // namespace shell
