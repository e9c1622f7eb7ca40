/*
 * Builds the allow and deny permission identifiers from command names and fills a manifest with
 * one permission of each kind per command.
 */
#include "platform/acl/manifest.hpp"

#include <algorithm>

namespace platform::acl {

namespace {

std::string command_permission_id(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  id += command;
  // The replacement starts after the prefix, so only the command's underscores change: "set_title"
  // becomes "allow-set-title".
  std::replace(id.begin() + prefix.size(), id.end(), '_', '-');
  return id;
}

}  // namespace

std::string allow_permission_id(std::string_view command) {
  return command_permission_id("allow-", command);
}

std::string deny_permission_id(std::string_view command) {
  return command_permission_id("deny-", command);
}

void add_command_permissions(Manifest& manifest, const std::vector<std::string_view>& commands) {
  for (std::string_view command : commands) {
    Permission allow;
    allow.identifier = allow_permission_id(command);
    allow.commands_allowed.emplace_back(command);
    Permission deny;
    deny.identifier = deny_permission_id(command);
    deny.commands_denied.emplace_back(command);
    // insert_or_assign overwrites: a command listed twice, or two commands that differ only in "_"
    // versus "-", leave the last one written.
    manifest.permissions.insert_or_assign(allow.identifier, std::move(allow));
    manifest.permissions.insert_or_assign(deny.identifier, std::move(deny));
  }
}

}  // namespace platform::acl
