#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.hpp"

namespace platform::acl {

// The key under which the application's own manifest sits among the
// components' manifests. Its permissions are referenced by bare identifier.
inline constexpr char APP_MANIFEST_KEY[] = "__app__";

// The identifier by which "<key>:default" names a manifest's default set.
inline constexpr char DEFAULT_SET_ID[] = "default";

struct PermissionScope {
  std::optional<std::vector<Json>> allowed;
  std::optional<std::vector<Json>> denied;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::string> description;
  std::optional<PermissionScope> scope;
  // Absent: the permission applies on every platform.
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint32_t> version;
};

// Members are references: a bare identifier names a permission or set of the
// set's own manifest, "<key>:<identifier>" one of another component.
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct Manifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
};

// Component key -> manifest.
using Manifests = std::map<std::string, Manifest, std::less<>>;

// "allow-" or "deny-" and the command, every underscore turned to a hyphen.
std::string allow_permission_id(std::string_view command);
std::string deny_permission_id(std::string_view command);

// Adds to the manifest the allow and the deny permission of each command,
// each naming that one command.
void add_command_permissions(Manifest& manifest, const std::vector<std::string_view>& commands);

}  // namespace platform::acl
