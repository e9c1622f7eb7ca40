/*
 * Tests platform::acl::check against one command access table that is built once from fixed
 * manifests and four capabilities. check_manifests supplies an application manifest of bare
 * commands and a "comp" component with a default set and an extra permission. table() resolves
 * those manifests against the capabilities on first use. Each check call takes a command, a window
 * label, a web-view label and a call origin, and returns either the table entries that grant the
 * call or an error. The cases cover label matching, local against remote origins, URL patterns,
 * deny precedence and the entries handed back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/acl/access_table.hpp"
#include "platform/acl/check.hpp"

namespace {

using platform::acl::APP_MANIFEST_KEY;
using platform::acl::CallOrigin;
using platform::acl::Capability;
using platform::acl::CommandAccessTable;
using platform::acl::Manifests;
using platform::acl::Permission;
using platform::acl::PermissionSet;

// Wildcard-host pattern: the cases below accept subdomains of any depth over https on the default
// port, but not the bare domain, another scheme or another port.
constexpr char REMOTE_1[] = "https://*.maker.example";
// Development-server origin: scheme, host and port must all match exactly, while any path or query
// is accepted.
constexpr char REMOTE_2[] = "http://localhost:5173";

// The capabilities below refer to identifiers such as allow-zoom-in, comp:allow-message and
// comp:deny-emit, so resolution succeeds only if add_command_permissions provides them for each
// listed command.
Manifests check_manifests() {
  Manifests manifests;
  platform::acl::add_command_permissions(manifests[APP_MANIFEST_KEY],
                                         {"zoom_in", "reload", "print"});
  auto& comp = manifests["comp"];
  platform::acl::add_command_permissions(comp, {"listen", "emit", "message"});
  // "comp:default" in a capability names this set, so granting it allows comp.listen and
  // comp.emit.
  comp.default_set = PermissionSet{"default", "", {"allow-listen", "allow-emit"}};
  // allow-ask also grants message, so main receives comp.message through two permissions, which
  // the last test relies on when it counts two entries.
  Permission ask;
  ask.identifier = "allow-ask";
  ask.commands_allowed = {"message"};
  comp.permissions[ask.identifier] = ask;
  return manifests;
}

const CommandAccessTable& table() {
  // A function-local static is built on the first call only, and C++ makes that initialisation
  // thread-safe. Every test then shares the same table.
  static const CommandAccessTable table = [] {
    // Fields in order: identifier, window globs, web-view globs, whether local pages count, remote
    // URL patterns, permission identifiers.
    const std::vector<Capability> capabilities = {
        {"main-capability",
         {"main"},
         {},
         true,
         {REMOTE_1, REMOTE_2},
         {"allow-zoom-in", "allow-reload", "comp:default", "comp:allow-message", "comp:allow-ask"}},
        {"splash-capability", {"splash"}, {}, true, {}, {"allow-reload", "comp:default"}},
        // Denies emit wherever it comes from.
        {"deny-capability", {"nowhere"}, {}, true, {}, {"comp:deny-emit"}},
        {"panel-capability", {}, {"panel"}, false, {REMOTE_1}, {"allow-print"}},
    };
    auto resolved = platform::acl::resolve(check_manifests(), capabilities);
    // A fixture that fails to resolve throws with the resolver's message, so the first test that
    // needs the table reports why instead of checking an empty table.
    if (!resolved) throw std::runtime_error(resolved.error().message);
    return std::move(resolved).value();
  }();
  return table;
}

// A local origin carries no URL; only remote origins are matched against URL patterns.
const CallOrigin LOCAL{true, ""};
CallOrigin remote(std::string url) { return {false, std::move(url)}; }

TEST(AclCheck, AllowsOnlyFromTheGrantedWindowsAndPages) {
  struct Case {
    std::string command;
    std::string window;
    CallOrigin origin;
    bool allowed;
  };
  // Edge cases include an explicit :443, which matches the pattern's implicit https port while
  // :8443 does not. A host that merely ends in the domain text (evilmaker) or has it in the middle
  // (…example.evil.test) is refused. Text that is no URL is refused as well.
  const Case cases[] = {
      {"zoom_in", "main", LOCAL, true},
      {"zoom_in", "main", remote("https://app.maker.example/invoices/7?tab=2#top"), true},
      {"zoom_in", "main", remote("https://a.b.maker.example/"), true},
      {"zoom_in", "main", remote("https://app.maker.example:443/"), true},
      {"zoom_in", "main", remote("http://localhost:5173/"), true},
      {"zoom_in", "main", remote("http://localhost:5173/src/main.ts?x"), true},
      // Outside the main window's three contexts.
      {"zoom_in", "main", remote("https://maker.example/"), false},
      {"zoom_in", "main", remote("http://app.maker.example/"), false},
      {"zoom_in", "main", remote("https://app.other.example/"), false},
      {"zoom_in", "main", remote("https://evilmaker.example/"), false},
      {"zoom_in", "main", remote("https://app.maker.example.evil.test/"), false},
      {"zoom_in", "main", remote("https://app.maker.example:8443/"), false},
      {"zoom_in", "main", remote("http://localhost:5174/"), false},
      {"zoom_in", "main", remote("https://localhost:5173/"), false},
      {"zoom_in", "main", remote("not a url"), false},
      {"zoom_in", "main", remote(""), false},
      // Window labels match whole.
      {"zoom_in", "main2", LOCAL, false},
      {"zoom_in", "mainx", LOCAL, false},
      {"zoom_in", "xmain", LOCAL, false},
      {"zoom_in", "splash", LOCAL, false},
      {"zoom_in", "shortcuts", LOCAL, false},
      {"zoom_in", "", LOCAL, false},
      {"reload", "splash", LOCAL, true},
      {"reload", "main", LOCAL, true},
      // The splash window has no remote context.
      {"reload", "splash", remote("https://app.maker.example/"), false},
      {"comp.listen", "splash", LOCAL, true},
      {"comp.listen", "main", remote("http://localhost:5173/"), true},
      {"comp.message", "main", LOCAL, true},
      {"comp.message", "splash", LOCAL, false},
      // Denied wins over every grant.
      {"comp.emit", "main", LOCAL, false},
      {"comp.emit", "splash", LOCAL, false},
      // Unknown commands, and names that are only close to known ones.
      {"vq_unknown", "main", LOCAL, false},
      {"listen", "main", LOCAL, false},
      {"comp.zoom_in", "main", LOCAL, false},
      {"", "main", LOCAL, false},
      // Granted by web-view label only: the window label does not matter.
      {"print", "main", LOCAL, false},
      {"print", "main", remote("https://app.maker.example/"), false},
  };
  for (const Case& c : cases) {
    // Label printed with each failing expectation, so one case can be told from the next.
    const std::string what = c.command + " from " + c.window + " " +
                             (c.origin.local ? "local" : "\"" + c.origin.url + "\"");
    // The window label is passed as the web-view label too, so a grant by web-view glob, such as
    // print's "panel", can match only a window named panel.
    auto result = platform::acl::check(table(), c.command, c.window, c.window, c.origin);
    EXPECT_EQ(result.ok(), c.allowed) << what;
    if (result) {
      // A granted call always comes back with at least one entry.
      EXPECT_FALSE(result->empty()) << what;
    } else {
      // Unknown commands, denied commands and calls from an ungranted context all produce the same
      // message, so a caller cannot tell the three apart.
      EXPECT_EQ(result.error().message, "command " + c.command + " not allowed") << what;
    }
  }
}

// Window globs and web-view globs are checked separately: a label matches only the kind of glob it
// is passed as.
TEST(AclCheck, WebViewLabelsMatchOnTheirOwn) {
  const auto remote_page = remote("https://app.maker.example/");
  // The window label "any" does not matter; only the web-view label "panel" and a page under
  // REMOTE_1 are needed for the panel grant.
  EXPECT_TRUE(platform::acl::check(table(), "print", "any", "panel", remote_page));
  EXPECT_FALSE(platform::acl::check(table(), "print", "panel", "main", remote_page));
  // The panel capability has no local context.
  EXPECT_FALSE(platform::acl::check(table(), "print", "any", "panel", LOCAL));
  // Nor does a web-view label stand in for the window's in other grants.
  EXPECT_FALSE(platform::acl::check(table(), "zoom_in", "other", "main", LOCAL));
}

// A remote pattern written with the path "/" or an empty query or fragment
// covers every path, query and fragment; a longer path is kept.
TEST(AclCheck, RemotePatternsWithoutAPathCoverTheWholeOrigin) {
  // Each case resolves its own one-capability table, so only that pattern is in play.
  struct Case {
    std::string pattern;
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://a.example/", "https://a.example/", true},
      {"https://a.example/", "https://a.example/deep/page?q=1#h", true},
      {"https://a.example/?#", "https://a.example/deep/page?q=1#h", true},
      {"https://a.example", "https://a.example/deep/page?q=1#h", true},
      {"https://a.example/", "https://b.example/", false},
      {"https://a.example/app/*", "https://a.example/app/x?q#h", true},
      {"https://a.example/app/*", "https://a.example/other", false},
      {"https://a.example/app?x", "https://a.example/app?x#h", true},
      {"https://a.example/app?x", "https://a.example/app?y", false},
  };
  Manifests manifests;
  platform::acl::add_command_permissions(manifests[APP_MANIFEST_KEY], {"zoom_in"});
  for (const Case& c : cases) {
    // The local flag is false, so only the remote pattern can grant zoom_in here.
    auto table = platform::acl::resolve(
        manifests, {{"main-capability", {"main"}, {}, false, {c.pattern}, {"allow-zoom-in"}}});
    // ASSERT stops the loop at the first pattern that fails to resolve, because checking against a
    // missing table is meaningless.
    ASSERT_TRUE(table) << c.pattern << ": " << table.error().message;
    EXPECT_EQ(platform::acl::check(*table, "zoom_in", "main", "main", remote(c.url)).ok(),
              c.allowed)
        << c.pattern << " on " << c.url;
  }
}

TEST(AclCheck, ReturnsTheEntriesThatApply) {
  // main-capability grants zoom_in once, so of its three contexts only the local one applies to a
  // local call.
  auto local = platform::acl::check(table(), "zoom_in", "main", "main", LOCAL);
  ASSERT_TRUE(local);
  ASSERT_EQ(local->size(), 1u);
  EXPECT_TRUE(local->front()->local());

  auto dev =
      platform::acl::check(table(), "zoom_in", "main", "main", remote("http://localhost:5173/"));
  ASSERT_TRUE(dev);
  ASSERT_EQ(dev->size(), 1u);
  ASSERT_FALSE(dev->front()->local());
  // source holds the pattern as written in the capability, not the URL that was checked.
  EXPECT_EQ(dev->front()->remote->source, REMOTE_2);

  // Granted twice to main (allow-message, allow-ask): both runs apply, to the
  // same effect as one.
  auto message = platform::acl::check(table(), "comp.message", "main", "main",
                                      remote("https://app.maker.example/"));
  ASSERT_TRUE(message);
  ASSERT_EQ(message->size(), 2u);
  for (const auto* entry : *message) {
    EXPECT_EQ(entry->remote->source, REMOTE_1);
    // Neither allow-message nor allow-ask carries a scope, so no entry points at one.
    EXPECT_FALSE(entry->scope);
  }
}

}  // namespace
