#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/acl/access_table.hpp"
#include "platform/acl/check.hpp"
#include "platform/components/component_manifests.hpp"

namespace {

using platform::Json;
using platform::acl::Capability;
using platform::acl::Manifests;

std::string hyphenated(std::string command) {
  for (char& c : command)
    if (c == '_') c = '-';
  return command;
}

Capability local_capability(std::vector<std::string> permissions) {
  return {"everything", {"main"}, {}, true, {}, std::move(permissions)};
}

std::set<std::string> commands_of(const platform::acl::CommandAccessTable& table) {
  std::set<std::string> out;
  for (const auto& [command, entries] : table.allowed) out.insert(command);
  return out;
}

TEST(ComponentManifests, EveryReferenceResolves) {
  const Manifests manifests = platform::component_manifests();
  EXPECT_EQ(manifests.size(), 18u);
  EXPECT_FALSE(manifests.contains(platform::acl::APP_MANIFEST_KEY));

  std::vector<std::string> everything;
  for (const auto& [key, manifest] : manifests) {
    ASSERT_TRUE(manifest.default_set) << key;
    EXPECT_EQ(manifest.default_set->identifier, "default") << key;
    EXPECT_EQ(manifest.default_set->description, "") << key;
    everything.push_back(key + ":default");
    for (const auto& [id, permission] : manifest.permissions) {
      EXPECT_EQ(permission.identifier, id) << key;
      EXPECT_FALSE(permission.description) << key << ":" << id;
      everything.push_back(key + ":" + id);
    }
    for (const auto& [id, set] : manifest.permission_sets) {
      EXPECT_EQ(set.identifier, id) << key;
      EXPECT_EQ(set.description, "") << key << ":" << id;
      everything.push_back(key + ":" + id);
    }
  }
  auto table = platform::acl::resolve(manifests, {local_capability(everything)});
  ASSERT_TRUE(table) << table.error().message;
  // Each default set on its own, too, so that a default set naming an
  // identifier of another manifest by a bare name cannot hide.
  for (const auto& [key, manifest] : manifests) {
    auto one = platform::acl::resolve(manifests, {local_capability({key + ":default"})});
    EXPECT_TRUE(one) << key << ": " << one.error().message;
  }
}

// Every command C has "allow-C'" allowing C alone and "deny-C'" denying C
// alone (C' with hyphens for underscores). The only names among the commands
// that are no commands are the file component's two scope names.
TEST(ComponentManifests, EveryCommandHasItsAllowAndDenyPermission) {
  std::set<std::string> exceptions;
  for (const auto& [key, manifest] : platform::component_manifests()) {
    std::set<std::string> names;
    for (const auto& [id, permission] : manifest.permissions) {
      names.insert(permission.commands_allowed.begin(), permission.commands_allowed.end());
      names.insert(permission.commands_denied.begin(), permission.commands_denied.end());
    }
    for (const std::string& command : names) {
      const auto allow = manifest.permissions.find("allow-" + hyphenated(command));
      const auto deny = manifest.permissions.find("deny-" + hyphenated(command));
      if (allow == manifest.permissions.end() && deny == manifest.permissions.end()) {
        exceptions.insert(key + "." + command);
        continue;
      }
      ASSERT_NE(allow, manifest.permissions.end()) << key << "." << command;
      ASSERT_NE(deny, manifest.permissions.end()) << key << "." << command;
      EXPECT_EQ(allow->second.commands_allowed, std::vector<std::string>{command});
      EXPECT_TRUE(allow->second.commands_denied.empty()) << allow->first;
      EXPECT_EQ(deny->second.commands_denied, std::vector<std::string>{command});
      EXPECT_TRUE(deny->second.commands_allowed.empty()) << deny->first;
    }
  }
  EXPECT_EQ(exceptions, (std::set<std::string>{"fs.scope_app_index", "fs.scope_app_recursive"}));
}

TEST(ComponentManifests, DefaultSetsGrantTheirComponentsCommands) {
  const Manifests manifests = platform::component_manifests();
  struct Case {
    std::string key;
    std::size_t entries;   // of the default set itself
    std::size_t commands;  // it resolves to
  };
  const Case cases[] = {
      {"framework", 9, 92},     {"app", 8, 8},       {"event", 4, 4},
      {"image", 5, 5},          {"menu", 22, 22},    {"path", 8, 8},
      {"resources", 1, 1},      {"tray", 12, 12},    {"webview", 4, 4},
      {"window", 28, 28},       {"autostart", 3, 3}, {"deep-link", 1, 1},
      {"dialog", 3, 3},         {"fs", 3, 9},        {"global-shortcut", 0, 0},
      {"notification", 16, 16}, {"opener", 3, 2},    {"window-state", 3, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(manifests.contains(c.key)) << c.key;
    EXPECT_EQ(manifests.at(c.key).default_set->permissions.size(), c.entries) << c.key;
    auto table = platform::acl::resolve(manifests, {local_capability({c.key + ":default"})});
    ASSERT_TRUE(table) << c.key << ": " << table.error().message;
    EXPECT_EQ(table->allowed.size(), c.commands) << c.key;
    EXPECT_TRUE(table->denied.empty()) << c.key;
    for (const auto& [command, entries] : table->allowed) EXPECT_EQ(entries.size(), 1u) << command;
  }
}

TEST(ComponentManifests, WhatTheShellsGrantsRelyOn) {
  const Manifests manifests = platform::component_manifests();
  auto resolve = [&](std::vector<std::string> permissions) {
    auto table = platform::acl::resolve(manifests, {local_capability(std::move(permissions))});
    EXPECT_TRUE(table) << table.error().message;
    return std::move(table).value();
  };

  // The framework's default set: window and web-view reads, no window changes.
  const auto framework = commands_of(resolve({"framework:default"}));
  for (const char* command : {"webview.toggle_devtools", "window.toggle_maximize", "event.emit_to",
                              "menu.set_as_help_menu", "resources.close", "app.bundle_type"})
    EXPECT_TRUE(framework.contains(command)) << command;
  for (const char* command : {"window.show", "window.close", "webview.print", "webview.set_zoom"})
    EXPECT_FALSE(framework.contains(command)) << command;

  // Asking and confirming are granted as the message command.
  EXPECT_EQ(commands_of(resolve({"dialog:allow-ask", "dialog:allow-confirm"})),
            (std::set<std::string>{"dialog.message"}));
  EXPECT_EQ(commands_of(resolve({"dialog:default"})),
            (std::set<std::string>{"dialog.message", "dialog.open", "dialog.save"}));

  // The file component's default: nine names and an empty global scope.
  const auto fs = resolve({"fs:default"});
  EXPECT_EQ(commands_of(fs),
            (std::set<std::string>{"fs.mkdir", "fs.scope_app_index", "fs.read_dir", "fs.read_file",
                                   "fs.read_text_file", "fs.read_text_file_lines",
                                   "fs.read_text_file_lines_next", "fs.exists",
                                   "fs.scope_app_recursive"}));
  ASSERT_EQ(fs.global_scopes.size(), 1u);
  EXPECT_TRUE(fs.global_scopes.at("fs").allowed.empty());
  EXPECT_TRUE(fs.global_scopes.at("fs").denied.empty());
  EXPECT_TRUE(fs.command_scopes.empty());

  // The opener's default allows web and mail links; its open-URL grant alone
  // carries no scope.
  const auto opener = resolve({"opener:default"});
  EXPECT_EQ(commands_of(opener),
            (std::set<std::string>{"opener.open_url", "opener.reveal_item_in_dir"}));
  EXPECT_EQ(
      opener.global_scopes.at("opener").allowed,
      (std::vector<Json>{Json::object({{"url", "http://*"}}), Json::object({{"url", "https://*"}}),
                         Json::object({{"url", "mailto:*"}})}));
  const auto open_url = resolve({"opener:allow-open-url"});
  EXPECT_EQ(commands_of(open_url), (std::set<std::string>{"opener.open_url"}));
  EXPECT_TRUE(open_url.global_scopes.empty());

  // Commands are called by "<component>.<command>" and pass the check.
  const auto deep_link = resolve({"deep-link:default"});
  EXPECT_TRUE(platform::acl::check(deep_link, "deep-link.get_current", "main", "main", {true, ""}));
  EXPECT_FALSE(platform::acl::check(deep_link, "deep-link.register", "main", "main", {true, ""}));
}

}  // namespace
