/*
 * Checks the access table the shell builds from its embedded capability files and command list. It
 * covers the allow and deny permissions generated per command, the totals and per-command grant
 * counts of the resolved table, and the verdicts platform::acl::check gives for window labels,
 * page origins and command names. CommandAccessTable builds the table once per suite into a static
 * context that its tests only read. A separate test shows that resolving a capability which grants
 * a command missing from the list fails with an error naming both.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/build_config.hpp"
#include "context/command_access.hpp"
#include "context/embedded_assets.hpp"
#include "platform/acl/check.hpp"

namespace shell {
namespace {

using platform::acl::CallOrigin;

TEST(ShellManifest, OneAllowAndOneDenyPerCommandByTheNamingRule) {
  // Written out: a fault in the naming rule or in the command list shows.
  const std::pair<const char*, const char*> commands[] = {
      {"vq_clear_cache", "vq-clear-cache"},
      {"vq_get_autostart", "vq-get-autostart"},
      {"vq_open_shortcuts", "vq-open-shortcuts"},
      {"vq_print", "vq-print"},
      {"vq_reload_main", "vq-reload-main"},
      {"vq_request_exit", "vq-request-exit"},
      {"vq_save_pdf", "vq-save-pdf"},
      {"vq_set_autostart", "vq-set-autostart"},
      {"vq_set_badge", "vq-set-badge"},
      {"vq_show_context_menu", "vq-show-context-menu"},
      {"vq_take_pending_deep_link", "vq-take-pending-deep-link"},
      {"vq_zoom_in", "vq-zoom-in"},
      {"vq_zoom_out", "vq-zoom-out"},
      {"vq_zoom_reset", "vq-zoom-reset"},
  };
  // The naming rule swaps underscores for hyphens and prefixes allow- or deny-, so vq_print yields
  // allow-vq-print and deny-vq-print.
  const auto manifest = shell_manifest(shell_command_names());
  // The generated manifest has no default set and no permission sets, only the permission pairs.
  EXPECT_FALSE(manifest.default_set);
  EXPECT_TRUE(manifest.permission_sets.empty());
  std::set<std::string> expected_ids;
  for (const auto& [command, id] : commands) {
    expected_ids.insert("allow-" + std::string(id));
    expected_ids.insert("deny-" + std::string(id));
    const auto allow = manifest.permissions.find("allow-" + std::string(id));
    const auto deny = manifest.permissions.find("deny-" + std::string(id));
    ASSERT_NE(allow, manifest.permissions.end()) << id;
    ASSERT_NE(deny, manifest.permissions.end()) << id;
    EXPECT_EQ(allow->second.identifier, "allow-" + std::string(id));
    EXPECT_EQ(allow->second.commands_allowed, std::vector<std::string>{command});
    EXPECT_TRUE(allow->second.commands_denied.empty());
    EXPECT_EQ(deny->second.commands_denied, std::vector<std::string>{command});
    EXPECT_TRUE(deny->second.commands_allowed.empty());
    // Generated permissions carry only an identifier and command lists; description, scope,
    // platforms and version stay empty.
    for (const auto* p : {&allow->second, &deny->second})
      EXPECT_TRUE(!p->description && !p->scope && !p->platforms && !p->version) << p->identifier;
  }
  // Comparing the whole id set catches any permission beyond the fourteen pairs listed above.
  std::set<std::string> ids;
  for (const auto& [id, permission] : manifest.permissions) ids.insert(id);
  EXPECT_EQ(ids, expected_ids);
}

class CommandAccessTable : public ::testing::Test {
 protected:
  // Built once for the suite because the build parses the embedded assets; TearDownTestSuite
  // deletes it.
  static void SetUpTestSuite() {
    context = new platform::AppContext(build_app_context(EMBEDDED_ASSETS, shell_command_names()));
  }
  static void TearDownTestSuite() { delete context; }
  static platform::AppContext* context;

  // An absent command counts as zero, so a missing grant shows up as a count mismatch rather than
  // an exception from at().
  static std::size_t entries(std::string_view command) {
    auto it = context->access.allowed.find(command);
    return it == context->access.allowed.end() ? 0 : it->second.size();
  }
};
platform::AppContext* CommandAccessTable::context = nullptr;

TEST_F(CommandAccessTable, GrantsWhatTheCapabilitiesName) {
  const auto& table = context->access;
  std::size_t total = 0;
  // Every grant is unscoped, and the sum over all commands is compared with a fixed total below.
  for (const auto& [command, list] : table.allowed) {
    total += list.size();
    for (const auto& entry : list) EXPECT_FALSE(entry.scope) << command;
  }
  // These fixed totals pin the capability files, so any added or removed grant changes them.
  EXPECT_EQ(table.allowed.size(), 147u);
  EXPECT_EQ(total, 555u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  // fs is the only global scope, and it allows and denies nothing.
  ASSERT_EQ(table.global_scopes.size(), 1u);
  const auto& fs = table.global_scopes.at("fs");
  EXPECT_TRUE(fs.allowed.empty() && fs.denied.empty());
  EXPECT_TRUE(table.app_commands);

  // Main's three contexts per grant, the splash's one.
  const std::pair<const char*, std::size_t> counts[] = {
      {"vq_print", 3},
      {"vq_reload_main", 4},
      {"vq_take_pending_deep_link", 3},
      {"event.listen", 4},
      {"webview.toggle_devtools", 7},
      {"dialog.message", 12},
      {"dialog.open", 6},
      {"dialog.save", 6},
      {"deep-link.get_current", 6},
      {"opener.open_url", 3},
      {"opener.open_path", 0},
      {"window.show", 3},
      {"fs.scope_app_recursive", 3},
      {"global-shortcut.register", 0},
  };
  // A count of zero means the command is absent from allowed, since entries() returns 0 then;
  // opener.open_path and global-shortcut.register are never granted.
  for (const auto& [command, n] : counts) EXPECT_EQ(entries(command), n) << command;

  // Local first, then the remote patterns in order; the main window before the splash.
  const auto& reload = table.allowed.at("vq_reload_main");
  EXPECT_TRUE(reload[0].local());
  // The remote pattern is a wildcard over subdomains of the maker domain, and the dev origin comes
  // from the build settings.
  EXPECT_EQ(reload[1].remote->source, "https://*." + std::string(build_config::MAKER_DOMAIN));
  EXPECT_EQ(reload[2].remote->source, build_config::DEV_ORIGIN);
  // Index 3 is the splash's local grant, which is why reload has one entry more than every other
  // shell command.
  EXPECT_TRUE(reload[3].local());
}

TEST_F(CommandAccessTable, TheMainWindowMayCallEveryCommandOfTheTable) {
  const std::string app = "https://app." + std::string(build_config::MAKER_DOMAIN) + "/en/";
  for (std::string_view name : shell_command_names()) {
    // Each shell command has main's three grants; vq_reload_main has one more from the splash.
    EXPECT_EQ(entries(name), name == "vq_reload_main" ? 4u : 3u) << name;
    EXPECT_TRUE(platform::acl::check(context->access, name, "main", "main", CallOrigin{false, app}))
        << name;
  }
}

// A grant of a command that the table does not hold stops the context build.
TEST(WindowCapabilities, DoNotResolveWithoutTheCommandsTheyGrant) {
  // Dropping vq_reload_main from the list removes its generated permissions, while the splash
  // capability still names allow-vq-reload-main.
  std::vector<std::string_view> without_retry;
  for (std::string_view name : shell_command_names())
    if (name != "vq_reload_main") without_retry.push_back(name);
  const auto table =
      platform::acl::resolve(app_manifests(without_retry), window_capabilities(without_retry));
  ASSERT_FALSE(table);
  // The error names the capability first, then the permission id it could not find.
  EXPECT_EQ(table.error().message,
            "capability splash-capability: unknown permission allow-vq-reload-main");
}

// Whatever the build's settings, the configured web application's own pages
// may call the shell; the sign-in page is where it starts.
TEST_F(CommandAccessTable, TheConfiguredWebApplicationMayCallTheShell) {
  // Only a path is appended to the configured URL, so the check holds whatever origin the build
  // sets.
  const std::string sign_in = std::string(build_config::QUORVANTA_WEB_URL) + "/en/sign-in";
  for (const char* command : {"vq_zoom_in", "vq_take_pending_deep_link", "event.listen"}) {
    auto result =
        platform::acl::check(context->access, command, "main", "main", CallOrigin{false, sign_in});
    EXPECT_TRUE(result.ok()) << command << " from " << sign_in;
  }
}

// One row of the table below; page is either a full URL or the word local.
struct AccessCase {
  const char* window;
  const char* page;  // "local" for an embedded page
  const char* command;
  bool allowed;
};

// gtest calls this to print a failing row as command, page and window.
void PrintTo(const AccessCase& c, std::ostream* os) {
  *os << c.command << " from " << c.page << " in " << c.window;
}

TEST_F(CommandAccessTable, ChecksWindowOriginAndCommand) {
  // A query and a fragment on the page URL do not stop the origin from matching.
  const std::string app =
      "https://app." + std::string(build_config::MAKER_DOMAIN) + "/en/invoices?tab=lines#top";
  const std::string http = "http://app." + std::string(build_config::MAKER_DOMAIN) + "/";
  const std::string apex = "https://" + std::string(build_config::MAKER_DOMAIN) + "/";
  const std::string dev = std::string(build_config::DEV_ORIGIN) + "/en/sign-in";
  // Window and command names match exactly, so case changes, added spaces and suffixes are
  // refused. Plain http, the bare maker domain and unlisted hosts are refused. The splash gets
  // only its own grants and only from a local page. The shortcuts window and windows opened by
  // pages get nothing.
  const AccessCase cases[] = {
      {"main", app.c_str(), "vq_zoom_in", true},
      {"main", dev.c_str(), "vq_zoom_in", true},
      {"main", "local", "vq_zoom_in", true},
      {"main", app.c_str(), "dialog.message", true},
      {"main", app.c_str(), "opener.open_url", true},
      {"main", app.c_str(), "opener.open_path", false},
      {"main", app.c_str(), "notification.notify", true},
      {"main", http.c_str(), "vq_zoom_in", false},
      {"main", apex.c_str(), "vq_zoom_in", false},
      {"main", http.c_str(), "event.listen", false},
      {"main", "https://evil.test/", "event.listen", false},
      {"main", "http://localhost:5174/", "vq_print", false},
      {"main", app.c_str(), "VQ_ZOOM_IN", false},
      {"main", app.c_str(), " vq_zoom_in", false},
      {"main", app.c_str(), "vq_zoom_in ", false},
      {"main", app.c_str(), "vq_unknown", false},
      {"mainx", app.c_str(), "vq_zoom_in", false},
      {"main2", app.c_str(), "vq_zoom_in", false},
      {"Main", app.c_str(), "vq_zoom_in", false},
      {"splash", "local", "vq_reload_main", true},
      {"splash", "local", "event.listen", true},
      {"splash", "local", "webview.toggle_devtools", true},
      {"splash", "local", "vq_print", false},
      {"splash", "local", "window.show", false},
      {"splash", app.c_str(), "event.listen", false},
      {"splash", app.c_str(), "vq_reload_main", false},
      {"shortcuts", "local", "event.listen", false},
      {"shortcuts", "local", "vq_reload_main", false},
      // A window that a page of the web application opened.
      {"new-window-1", app.c_str(), "event.listen", false},
      {"new-window-1", app.c_str(), "vq_print", false},
      {"new-window-2", dev.c_str(), "dialog.message", false},
  };
  for (const auto& c : cases) {
    const bool local = std::string_view(c.page) == "local";
    const CallOrigin origin{local, local ? "app://localhost/index.html" : c.page};
    // The same label is given for both label arguments of check.
    auto result = platform::acl::check(context->access, c.command, c.window, c.window, origin);
    EXPECT_EQ(result.ok(), c.allowed) << ::testing::PrintToString(c);
    if (!result) {
      // Every refusal carries the same message whatever caused it: window, origin or name.
      EXPECT_EQ(result.error().message, "command " + std::string(c.command) + " not allowed");
    }
  }
}

}  // namespace
}  // namespace shell
