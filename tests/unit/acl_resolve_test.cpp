/*
 * Tests platform::acl::resolve, which expands the permissions named in capabilities into a
 * CommandAccessTable. The table has allowed and denied entries per command, global scopes per
 * manifest, and command scopes referred to by index. fixture_manifests builds the inputs: an
 * application manifest, a "comp" manifest with nested sets, an "other" manifest reached through
 * comp, and a "loop" manifest whose sets refer to each other. describe flattens each command's
 * entries to text, so whole tables can be compared with one map. Further cases cover grant order,
 * commandless grants, web-view capabilities, error messages and sets reached twice.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/acl/access_table.hpp"

namespace {

using platform::Json;
using platform::acl::APP_MANIFEST_KEY;
using platform::acl::Capability;
using platform::acl::CommandAccessTable;
using platform::acl::CommandEntries;
using platform::acl::Entry;
using platform::acl::Manifest;
using platform::acl::Manifests;
using platform::acl::Permission;
using platform::acl::PermissionScope;
using platform::acl::PermissionSet;

constexpr char REMOTE_1[] = "https://*.maker.example";
constexpr char REMOTE_2[] = "http://localhost:5173";

// A permission that allows only the given commands, with no scope.
Permission allowing(std::string id, std::vector<std::string> commands) {
  Permission p;
  p.identifier = std::move(id);
  p.commands_allowed = std::move(commands);
  return p;
}

Permission denying(std::string id, std::vector<std::string> commands) {
  Permission p;
  p.identifier = std::move(id);
  p.commands_denied = std::move(commands);
  return p;
}

// Both overloads key by identifier, so putting a second item with the same identifier replaces the
// first.
void put(Manifest& m, Permission p) { m.permissions[p.identifier] = std::move(p); }
void put(Manifest& m, PermissionSet s) { m.permission_sets[s.identifier] = std::move(s); }

// An application manifest of bare commands and a component whose default set
// nests sets two levels deep and reaches into a third manifest.
Manifests fixture_manifests() {
  Manifests manifests;
  Manifest& app = manifests[APP_MANIFEST_KEY];
  put(app, allowing("allow-zoom-in", {"zoom_in"}));
  put(app, denying("deny-zoom-in", {"zoom_in"}));
  put(app, allowing("allow-reload", {"reload"}));

  Manifest& comp = manifests["comp"];
  put(comp, allowing("allow-a", {"a"}));
  put(comp, allowing("allow-b", {"b"}));
  put(comp, allowing("allow-c", {"c", "c2"}));
  put(comp, denying("deny-b", {"b"}));
  Permission scoped;
  scoped.identifier = "scoped";
  scoped.scope = PermissionScope{std::vector<Json>{1, "one"}, std::vector<Json>{2}};
  put(comp, std::move(scoped));
  Permission empty;
  empty.identifier = "empty";
  put(comp, std::move(empty));
  // Unqualified members such as "inner" are looked up in the same manifest, while "other:default"
  // crosses into another manifest's default set.
  put(comp, PermissionSet{"outer", "", {"allow-b", "inner"}});
  put(comp, PermissionSet{"inner", "", {"allow-c", "other:default"}});
  comp.default_set = PermissionSet{"default", "", {"allow-a", "outer"}};

  Manifest& other = manifests["other"];
  put(other, allowing("allow-x", {"x"}));
  other.default_set = PermissionSet{"default", "", {"allow-x"}};

  Manifest& loop = manifests["loop"];
  // one and two refer to each other and loop has no default set; both facts feed the error cases.
  put(loop, PermissionSet{"one", "", {"allow-a", "two"}});
  put(loop, PermissionSet{"two", "", {"loop:one"}});
  put(loop, allowing("allow-a", {"a"}));
  return manifests;
}

Capability main_capability(std::vector<std::string> permissions) {
  // Three contexts (local, REMOTE_1, REMOTE_2) on window "main", so each grant it carries yields
  // three entries per command.
  return {"main-capability", {"main"}, {}, true, {REMOTE_1, REMOTE_2}, std::move(permissions)};
}

Capability splash_capability(std::vector<std::string> permissions) {
  return {"splash-capability", {"splash"}, {}, true, {}, std::move(permissions)};
}

// "<context> <window globs>" for each entry, in order.
std::map<std::string, std::vector<std::string>> describe(const CommandEntries& commands) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [command, entries] : commands) {
    for (const Entry& entry : entries) {
      std::string text = entry.local() ? "local" : entry.remote->source;
      for (const auto& glob : entry.windows) text += " " + glob.pattern();
      for (const auto& glob : entry.webviews) text += " webview:" + glob.pattern();
      if (entry.scope) text += " scope:" + std::to_string(*entry.scope);
      out[command].push_back(text);
    }
  }
  return out;
}

TEST(AclResolve, ExpandsGrantsInOrderIntoOneRunPerGrantAndContext) {
  auto table = platform::acl::resolve(
      fixture_manifests(),
      {main_capability({"allow-zoom-in", "comp:default", "comp:allow-a", "comp:scoped"}),
       splash_capability({"comp:allow-a", "allow-reload"})});
  ASSERT_TRUE(table) << table.error().message;

  // Entries come out capability by capability and grant by grant, one run of contexts per grant.
  const std::vector<std::string> main = {"local main", std::string(REMOTE_1) + " main",
                                         std::string(REMOTE_2) + " main"};
  // comp.a is granted to main twice, by comp:default and comp:allow-a, so its six entries are two
  // copies of main. The splash grant then appends "local splash".
  auto twice = main;
  twice.insert(twice.end(), main.begin(), main.end());
  auto twice_and_splash = twice;
  twice_and_splash.push_back("local splash");
  const std::map<std::string, std::vector<std::string>> expected = {
      {"zoom_in", main},  // bare: the application's own command
      {"reload", {"local splash"}},
      {"comp.a", twice_and_splash},  // the default set and allow-a: two runs
      {"comp.b", main},
      {"comp.c", main},
      {"comp.c2", main},
      {"other.x", main},  // through outer -> inner -> other:default
  };
  // Commands from the application manifest keep their bare name, while component commands are
  // prefixed with the manifest key and a dot.
  EXPECT_EQ(describe(table->allowed), expected);
  // deny-b exists in comp but is never granted, so nothing is denied.
  EXPECT_TRUE(table->denied.empty());
  EXPECT_TRUE(table->command_scopes.empty());
  EXPECT_TRUE(table->app_commands);

  // comp:scoped names no commands, so its scope lands in global_scopes under "comp" rather than on
  // an entry.
  ASSERT_EQ(table->global_scopes.size(), 1u);
  const auto& scope = table->global_scopes.at("comp");
  EXPECT_EQ(scope.allowed, (std::vector<Json>{1, "one"}));
  EXPECT_EQ(scope.denied, (std::vector<Json>{2}));
}

TEST(AclResolve, CommandlessGrantsMakeGlobalScopeEntriesEvenWhenEmpty) {
  auto table = platform::acl::resolve(
      fixture_manifests(), {splash_capability({"comp:empty"}), main_capability({"comp:scoped"}),
                            splash_capability({"comp:scoped"})});
  ASSERT_TRUE(table) << table.error().message;
  // None of these grants names a command, so the allowed map stays empty.
  EXPECT_TRUE(table->allowed.empty());
  ASSERT_EQ(table->global_scopes.size(), 1u);
  const auto& scope = table->global_scopes.at("comp");
  // scoped is granted twice, by main and by splash, and its values are appended each time without
  // dropping duplicates: {1,"one"} becomes {1,"one",1,"one"} and {2} becomes {2,2}.
  EXPECT_EQ(scope.allowed, (std::vector<Json>{1, "one", 1, "one"}));
  EXPECT_EQ(scope.denied, (std::vector<Json>{2, 2}));

  auto only_empty =
      platform::acl::resolve(fixture_manifests(), {splash_capability({"comp:empty"})});
  ASSERT_TRUE(only_empty);
  // Even a grant with no commands and no scope creates the manifest's global scope entry, with
  // both lists empty.
  ASSERT_TRUE(only_empty->global_scopes.contains("comp"));
  EXPECT_TRUE(only_empty->global_scopes.at("comp").allowed.empty());
  EXPECT_TRUE(only_empty->global_scopes.at("comp").denied.empty());
}

TEST(AclResolve, DeniedCommandsAndScopedCommandsKeepTheirShape) {
  Manifests manifests = fixture_manifests();
  Permission scoped_a = allowing("allow-a-scoped", {"a"});
  scoped_a.scope = PermissionScope{std::vector<Json>{"here"}, std::nullopt};
  put(manifests["comp"], std::move(scoped_a));

  // No window globs, the web-view glob panel*, no local context and one remote pattern.
  Capability webview = {"panel-capability", {},
                        {"panel*"},         false,
                        {REMOTE_2},         {"comp:deny-b", "comp:allow-a-scoped"}};
  auto table = platform::acl::resolve(manifests, {webview});
  ASSERT_TRUE(table) << table.error().message;
  const std::map<std::string, std::vector<std::string>> denied = {
      {"comp.b", {std::string(REMOTE_2) + " webview:panel*"}}};
  // A denied entry has the same shape as an allowed one: context plus globs.
  EXPECT_EQ(describe(table->denied), denied);
  const std::map<std::string, std::vector<std::string>> allowed = {
      {"comp.a", {std::string(REMOTE_2) + " webview:panel* scope:1"}}};
  // A scoped command permission gets no global scope; its entry instead points at command_scopes
  // by key, here 1.
  EXPECT_EQ(describe(table->allowed), allowed);
  ASSERT_EQ(table->command_scopes.size(), 1u);
  EXPECT_EQ(table->command_scopes.at(1).allowed, (std::vector<Json>{"here"}));
  // A scope whose denied part is nullopt resolves to an empty denied list.
  EXPECT_TRUE(table->command_scopes.at(1).denied.empty());
}

TEST(AclResolve, FailsNamingTheCapabilityAndWhatIsWrong) {
  struct Case {
    std::string name;
    Capability capability;
    std::vector<std::string> in_message;
  };
  const Case cases[] = {
      {"unknown identifier",
       splash_capability({"comp:allow-a", "comp:allow-nothing"}),
       {"splash-capability", "comp:allow-nothing"}},
      {"unknown bare identifier", splash_capability({"allow-a"}), {"splash-capability", "allow-a"}},
      {"unknown component",
       main_capability({"nowhere:allow-a"}),
       {"main-capability", "nowhere:allow-a"}},
      {"no default set", main_capability({"loop:default"}), {"main-capability", "loop:default"}},
      {"unknown set member",
       main_capability({"comp:broken"}),
       {"main-capability", "comp:missing", "comp:broken"}},
      {"set cycle",
       main_capability({"comp:allow-a", "loop:two"}),
       {"main-capability", "cycle", "loop:two -> loop:one -> loop:two"}},
      {"window glob",
       Capability{"bad-glob", {"main", "[main"}, {}, true, {}, {"comp:allow-a"}},
       {"bad-glob", "[main"}},
      {"web-view glob",
       Capability{"bad-glob", {}, {"a\\"}, true, {}, {"comp:allow-a"}},
       {"bad-glob", "a\\"}},
      {"URL pattern",
       Capability{"bad-url", {"main"}, {}, true, {"https://(example.com"}, {}},
       {"bad-url", "https://(example.com"}},
  };
  // Each case is resolved after a valid main capability, so the failure must come from the second
  // capability, and the message must name it.
  for (const Case& c : cases) {
    Manifests manifests = fixture_manifests();
    // comp:broken refers to a missing set member, which the "unknown set member" case needs.
    put(manifests["comp"], PermissionSet{"broken", "", {"allow-a", "missing"}});
    // The cases show the rules: bare identifiers are looked up in the application manifest only,
    // so "allow-a" fails even though comp has it. "loop:default" fails because loop has no default
    // set, and a cycle is reported as the path that closed it.
    auto table =
        platform::acl::resolve(manifests, {main_capability({"comp:allow-a"}), c.capability});
    ASSERT_FALSE(table) << c.name;
    for (const std::string& part : c.in_message)
      EXPECT_NE(table.error().message.find(part), std::string::npos)
          << c.name << ": " << table.error().message;
  }
}

TEST(AclResolve, ASetReachedTwiceOnDifferentPathsIsNoCycle) {
  Manifests manifests = fixture_manifests();
  // diamond reaches inner directly and again through outer, so cycle detection must follow the
  // current path rather than every set seen so far.
  put(manifests["comp"], PermissionSet{"diamond", "", {"inner", "outer"}});
  auto table = platform::acl::resolve(manifests, {splash_capability({"comp:diamond"})});
  ASSERT_TRUE(table) << table.error().message;
  // Both paths contribute a run, so comp.c and other.x each get two entries from the one splash
  // context.
  EXPECT_EQ(table->allowed.at("comp.c").size(), 2u);
  EXPECT_EQ(table->allowed.at("other.x").size(), 2u);
}

}  // namespace
