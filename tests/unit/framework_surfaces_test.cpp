// The framework's areas and components as they are declared: the manifests
// and the dispatch both follow from each one's list of commands, so that
// every name a manifest grants ends as its declaration says.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/acl/access_table.hpp"
#include "platform/components/component_manifests.hpp"
#include "platform/components/framework_commands.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::Json;

struct Outcomes {
  std::size_t answered = 0;
  std::size_t unsupported = 0;
  std::size_t not_found = 0;

  friend bool operator==(const Outcomes&, const Outcomes&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcomes& o) {
  return out << o.answered << " answered, " << o.unsupported << " unsupported, " << o.not_found
             << " not found";
}

// Every command name that a permission of a manifest allows or denies, by
// the manifest's key.
std::map<std::string, std::set<std::string>> manifest_names(const platform::acl::Manifests& all) {
  std::map<std::string, std::set<std::string>> names;
  for (const auto& [key, manifest] : all)
    for (const auto& [id, permission] : manifest.permissions) {
      names[key].insert(permission.commands_allowed.begin(), permission.commands_allowed.end());
      names[key].insert(permission.commands_denied.begin(), permission.commands_denied.end());
    }
  return names;
}

// The app on the fake backend with the shell's components and every allow
// permission of every manifest granted to window "main" on the embedded pages.
platform::fake::FakeApp granting_everything(const std::filesystem::path& root) {
  platform::AppContext context;
  context.config.identifier = testing::TEST_IDENTIFIER;
  context.manifests = platform::component_manifests();
  std::vector<std::string> grants;
  for (const auto& [key, manifest] : context.manifests)
    for (const auto& [id, permission] : manifest.permissions)
      if (!permission.commands_allowed.empty()) grants.push_back(key + ":" + id);
  auto access =
      platform::acl::resolve(context.manifests, {{"everything", {"main"}, {}, true, {}, grants}});
  EXPECT_TRUE(access) << access.error().message;
  if (access) context.access = std::move(access).value();
  platform::AppConfig config;
  config.components = testing::shell_components();
  auto fx = platform::fake::make_fake_app(root, std::move(context), std::move(config));
  EXPECT_TRUE(fx.app->build_window(testing::window_named("main", false)));
  return fx;
}

TEST(FrameworkSurfaces, EveryNameOfTheManifestsEndsAsDeclared) {
  testing::TempDir dir;
  auto fx = granting_everything(dir.path());
  std::map<std::string, Outcomes> outcomes;
  for (const auto& [key, names] : manifest_names(platform::component_manifests()))
    for (const std::string& command : names) {
      const std::string name = key + "." + command;
      auto [request, settled] =
          testing::page_call(name, Json::object(), "main", "app://localhost/index.html");
      fx.app->invoke(std::move(request));
      fx.backend->fake_runtime().run_until_idle();
      ASSERT_TRUE(*settled) << name << " never answered";
      const Json& value = (*settled)->value;
      Outcomes& of = outcomes[key];
      if ((*settled)->resolved || !value.is_string()) {
        ++of.answered;
        continue;
      }
      const std::string error = value.get<std::string>();
      ASSERT_NE(error, "command " + name + " not allowed");
      if (error == name + " is not supported on this platform")
        ++of.unsupported;
      else if (error == "command " + name + " not found")
        ++of.not_found;
      else
        ++of.answered;
    }
  const std::map<std::string, Outcomes> expected = {
      {"app", {6, 2, 0}},           {"event", {4, 0, 0}},
      {"image", {0, 5, 0}},         {"menu", {0, 22, 0}},
      {"path", {8, 0, 0}},          {"resources", {0, 1, 0}},
      {"tray", {0, 12, 0}},         {"webview", {7, 0, 0}},
      {"window", {31, 2, 0}},       {"autostart", {3, 0, 0}},
      {"deep-link", {1, 0, 3}},     {"dialog", {3, 0, 0}},
      {"fs", {7, 2, 18}},           {"global-shortcut", {0, 0, 5}},
      {"notification", {11, 5, 0}}, {"opener", {1, 0, 2}},
      {"window-state", {0, 0, 3}},
  };
  EXPECT_EQ(outcomes, expected);
}

// A declared name that no permission of its manifest names could never be
// called, and one outside the declarations has nobody to answer it.
TEST(FrameworkSurfaces, TheManifestsNameExactlyTheDeclaredCommands) {
  std::map<std::string, std::set<std::string>> declared;
  for (auto surfaces : {platform::framework_areas(), platform::framework_components()})
    for (const auto& surface : surfaces)
      for (const auto& command : surface.commands)
        declared[std::string(surface.key)].insert(std::string(command.name));
  EXPECT_EQ(manifest_names(platform::component_manifests()), declared);
}

}  // namespace
}  // namespace shell
