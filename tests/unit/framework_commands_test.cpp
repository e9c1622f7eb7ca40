// The framework's own commands as pages reach them: through the access
// check of the shell's real context, on the fake backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/build_config.hpp"
#include "context/embedded_assets.hpp"
#include "lib/run.hpp"
#include "platform/components/deep_links.hpp"
#include "platform/components/framework_commands.hpp"
#include "platform/core/dialog_queue.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using platform::Json;

using testing::Settled;

// Built once, on the first call, and shared by every test. ScopedFiles changes a copy, so this one
// keeps the shell's real grants.
const platform::AppContext& shell_context() {
  static const platform::AppContext context =
      build_app_context(EMBEDDED_ASSETS, shell_command_names());
  return context;
}

// Calls come from this dev-origin page in the main window unless a test says otherwise; the access
// lists grant it the commands tested here.
const std::string DEV_PAGE = std::string(build_config::DEV_ORIGIN) + "/en/invoices";

struct FrameworkCommands : ::testing::Test {
  // Must come before fx, because make builds the fake app inside this directory while the members
  // initialise.
  testing::TempDir dir;
  platform::fake::FakeApp fx = make(shell_context());

  // Builds a fake app with the shell's components, dispatcher and reserved event prefix, and the
  // three states the shell's commands read. It then opens windows labelled main and splash, titled
  // "Title of <label>", which later tests query by title.
  platform::fake::FakeApp make(platform::AppContext context) {
    platform::AppConfig config;
    config.components = testing::shell_components();
    config.command_handler = dispatch_command;
    config.reserved_event_prefixes = {SHELL_EVENT_PREFIX};
    platform::StateMap state;
    state.manage(ZoomState(1.0));
    state.manage(PendingDeepLink{});
    state.manage(NetworkState(true));
    auto app = platform::fake::make_fake_app(dir.path(), std::move(context), std::move(config),
                                             std::move(state));
    for (const char* label : {"main", "splash"}) {
      platform::WindowOptions options = testing::window_named(label, false);
      options.title = std::string("Title of ") + label;
      EXPECT_TRUE(app.app->build_window(options));
    }
    return app;
  }

  // Sends a page call, then runs the fake runtime until no task is left, so commands that finish
  // on a later task have settled too. An empty optional means the call never answered.
  std::optional<Settled> call(const std::string& name, Json args = Json::object(),
                              const std::string& window = "main",
                              const std::string& page = DEV_PAGE) {
    auto [request, settled] = testing::page_call(name, std::move(args), window, page);
    fx.app->invoke(std::move(request));
    fx.backend->fake_runtime().run_until_idle();
    // Copies the optional out of the shared slot that the call's settle callback fills.
    return *settled;
  }

  // Records a non-fatal failure if the call was rejected or never answered, and then returns null
  // Json so the test can continue.
  Json resolved(const std::string& name, Json args = Json::object(),
                const std::string& window = "main") {
    auto settled = call(name, std::move(args), window);
    EXPECT_TRUE(settled && settled->resolved)
        << name << ": " << (settled ? settled->value : Json());
    return settled ? settled->value : Json();
  }

  // Expects a rejection carrying a string message and returns it; any other outcome records a
  // failure and returns "".
  std::string rejected(const std::string& name, Json args = Json::object(),
                       const std::string& window = "main", const std::string& page = DEV_PAGE) {
    auto settled = call(name, std::move(args), window, page);
    EXPECT_TRUE(settled && !settled->resolved && settled->value.is_string())
        << name << ": " << (settled ? settled->value : Json());
    return settled && settled->value.is_string() ? settled->value.get<std::string>() : "";
  }

  // The fake backend's record of the window with this label; tests read its recorded calls and
  // visibility.
  std::shared_ptr<platform::fake::FakeWindow> window(const std::string& label) {
    return fx.backend->window(label);
  }
};

// The commands declared as unsupported: no desktop on Linux gives them a
// meaning.
std::set<std::string> declared_unsupported() {
  // Walks the framework's areas and components and keeps each command whose handler is
  // platform::unsupported, named key.command the same way the access table names it.
  std::set<std::string> names;
  for (auto surfaces : {platform::framework_areas(), platform::framework_components()})
    for (const auto& surface : surfaces)
      for (const auto& command : surface.commands)
        if (command.handler == &platform::unsupported)
          names.insert(std::string(surface.key) + "." + std::string(command.name));
  return names;
}

TEST_F(FrameworkCommands, EveryGrantedCommandHasAHandler) {
  std::set<std::string> unsupported;
  const auto& table = shell_context().access.allowed;
  // Counting the table pins the grants, so adding or removing any granted command changes 147 and
  // fails here.
  ASSERT_EQ(table.size(), 147u);
  for (const auto& [name, entries] : table) {
    // The shell's own commands are its dispatch's (commands_test).
    if (name.find('.') == std::string::npos) continue;
    // Answered by the web view's inspector, which comes with the menus.
    if (name == "webview.toggle_devtools") continue;
    // Each command is called with empty arguments. An argument error or an unsupported-platform
    // error still proves a handler was reached; only the not-found and not-allowed texts would
    // not.
    auto settled = call(name);
    ASSERT_TRUE(settled) << name << " never answered";
    if (settled->resolved) continue;
    ASSERT_TRUE(settled->value.is_string()) << name;
    const std::string error = settled->value.get<std::string>();
    EXPECT_NE(error, "command " + name + " not found");
    EXPECT_NE(error, "command " + name + " not allowed");
    // Unsupported handlers answer with exactly this text, so the collected set can be compared
    // with what the framework declares.
    if (error == name + " is not supported on this platform") unsupported.insert(name);
  }
  EXPECT_EQ(unsupported, declared_unsupported());
  EXPECT_EQ(unsupported.size(), 51u);
  // A name nobody defines is still not found.
  EXPECT_EQ(rejected("window.set_title"), "command window.set_title not allowed");
}

TEST_F(FrameworkCommands, PagesOutsideTheListsAreRefusedBeforeAnyWork) {
  const std::string other_site = "https://evil.test/";
  const std::string plain_http = "http://app." + std::string(build_config::MAKER_DOMAIN) + "/";
  struct Case {
    std::string window;
    std::string page;
  };
  // Another site, plain http on the maker's domain, and the bundled pages in the splash and
  // shortcuts windows are all outside the grants. No shortcuts window exists in this fixture, yet
  // the answer is still "not allowed", so the access check runs before any window lookup.
  const Case callers[] = {{"main", other_site},
                          {"main", plain_http},
                          {"splash", "app://localhost/index.html"},
                          {"shortcuts", "app://localhost/shortcuts.html"}};
  const std::pair<const char*, Json> commands[] = {
      {"notification.notify", {{"options", {{"title", "t"}, {"body", "b"}}}}},
      {"fs.read_text_file", {{"path", (dir.path() / "a.txt").string()}}},
      {"fs.mkdir", {{"path", (dir.path() / "made").string()}}},
      {"dialog.open", Json::object()},
      {"dialog.save", Json::object()},
      {"window.hide", Json::object()},
      {"window.show", Json::object()},
      {"window.close", Json::object()},
      {"window.set_badge_count", {{"count", 3}}},
      {"webview.print", Json::object()},
      {"webview.set_zoom", {{"value", 2}}},
      {"webview.clear_all_browsing_data", Json::object()},
  };
  // Taken before the refused calls, so a refused command that reached the main window would show
  // up as extra recorded calls.
  const auto main_calls = window("main")->calls().size();
  for (const auto& caller : callers)
    for (const auto& [name, args] : commands)
      EXPECT_EQ(rejected(name, args, caller.window, caller.page),
                "command " + std::string(name) + " not allowed")
          << name << " from " << caller.page << " in " << caller.window;
  // None of the commands had any effect: no notification, no file dialog, no window call and no
  // created directory.
  EXPECT_TRUE(fx.backend->notifications().empty());
  EXPECT_TRUE(fx.backend->file_dialogs().empty());
  EXPECT_EQ(window("main")->calls().size(), main_calls);
  EXPECT_FALSE(fs::exists(dir.path() / "made"));
}

// What a page emits reaches pages only: the native listeners, the shell's
// and the platform's, hear it no more than they would a forged link.
TEST_F(FrameworkCommands, EventsOfPagesReachPagesAndNoNativeListener) {
  // Native listeners on an ordinary page event, a shell-reserved name and the deep-link
  // component's event. None of them may hear what pages emit.
  std::vector<Json> heard;
  for (const char* name : {"sale-synced", "vq://deep-link", platform::DEEP_LINK_OPEN_URL_EVENT})
    ASSERT_TRUE(
        fx.app->listen(name, [&](const platform::Event& e) { heard.push_back(e.payload); }));
  // A page's emit is recorded by the fake backend as a page event only. emit_to records the target
  // label before '>', whether the target is given as a plain label or as a {kind, label} object.
  resolved("event.emit", {{"event", "sale-synced"}, {"payload", {{"n", 1}}}});
  resolved("event.emit_to", {{"target", "splash"}, {"event", "sale-synced"}, {"payload", 2}});
  resolved("event.emit_to",
           {{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}, {"event", "sale-synced"}});
  EXPECT_EQ(fx.backend->page_events_named("sale-synced").size(), 1u);
  EXPECT_EQ(fx.backend->page_events_named("splash>sale-synced").size(), 1u);
  EXPECT_EQ(fx.backend->page_events_named("main>sale-synced").size(), 1u);

  // The names of the shell and of the deep-link component are refused,
  // whichever way they are emitted.
  for (const char* command : {"event.emit", "event.emit_to"})
    for (const std::string name :
         {"vq://deep-link", "vq://network-online", "vq://", platform::DEEP_LINK_OPEN_URL_EVENT})
      EXPECT_EQ(rejected(command, {{"target", "main"},
                                   {"event", name},
                                   {"payload", Json::array({"quorvanta-einvoice://en/forged"})}}),
                "the event name " + name + " is reserved for the application")
          << command;
  // Only an exact prefix is reserved.
  resolved("event.emit", {{"event", "vq:deep-link"}});
  // Near-miss names are not reserved and are emitted like any other event.
  resolved("event.emit", {{"event", "deep-link://new-url-2"}});
  EXPECT_TRUE(heard.empty()) << Json(heard).dump();
  EXPECT_TRUE(fx.backend->page_events_named("vq://deep-link").empty());
  // The application itself may still emit a reserved name, and only then does the native listener
  // hear it.
  EXPECT_TRUE(fx.app->emit("vq://deep-link", "/en/invoices"));
  EXPECT_EQ(heard, std::vector<Json>{"/en/invoices"});

  // Event names are validated, and the event argument is required and must be a string.
  EXPECT_EQ(rejected("event.emit", {{"event", "bad name!"}}), "invalid event name: bad name!");
  EXPECT_EQ(rejected("event.emit", {{"payload", 1}}),
            "invalid argument `event` of command event.emit: expected a string");
  // unlisten resolves to null when given an event name and an id.
  EXPECT_EQ(resolved("event.unlisten", {{"event", "sale-synced"}, {"eventId", 3}}), nullptr);
}

// Nothing of them waits: they settle on the calling thread, before any
// task of the runtime has run.
TEST_F(FrameworkCommands, CommandsOfFixedFactsAnswerAtOnce) {
  // The second launch argument is the link the launch carried, and deep-link.get_current reports
  // it.
  fx.backend->set_launch_arguments(
      {"quorvanta-einvoice-desktop", "quorvanta-einvoice://invoices/7"});
  struct Case {
    std::string name;
    Json args;
    Json result;
  };
  const Case cases[] = {
      {"deep-link.get_current", Json::object(), Json::array({"quorvanta-einvoice://invoices/7"})},
      {"event.listen", {{"event", "vq://theme-change"}}, nullptr},
  };
  for (const auto& c : cases) {
    // Unlike call(), this never runs the runtime, so a settled result proves the command answered
    // inside invoke itself.
    auto [request, settled] = testing::page_call(c.name, c.args, "main", DEV_PAGE);
    fx.app->invoke(std::move(request));
    ASSERT_TRUE(*settled) << c.name << " waited for the runtime";
    EXPECT_TRUE((*settled)->resolved) << c.name << ": " << (*settled)->value;
    EXPECT_EQ((*settled)->value, c.result) << c.name;
  }
}

TEST_F(FrameworkCommands, WindowOperationsActOnTheCallerOrTheNamedWindow) {
  resolved("window.show");
  EXPECT_TRUE(window("main")->visible());
  EXPECT_TRUE(resolved("window.is_visible").get<bool>());
  resolved("window.hide");
  EXPECT_FALSE(window("main")->visible());
  resolved("window.show", {{"label", "splash"}});
  EXPECT_TRUE(window("splash")->visible());
  // Showing splash by label leaves the calling main window hidden.
  EXPECT_FALSE(window("main")->visible());
  EXPECT_EQ(rejected("window.show", {{"label", "nowhere"}}), "no window has the label `nowhere`");

  EXPECT_EQ(resolved("window.title"), "Title of main");
  EXPECT_EQ(resolved("window.title", {{"label", "splash"}}), "Title of splash");
  EXPECT_EQ(resolved("window.list"), Json({"main", "splash"}));
  // These sizes and positions are the fake backend's fixed window and monitor geometry. A point
  // that lies on no monitor gives null.
  EXPECT_EQ(resolved("window.outer_size"), Json({{"width", 1440}, {"height", 900}}));
  EXPECT_EQ(resolved("window.outer_position"), Json({{"x", 100}, {"y", 100}}));
  EXPECT_EQ(resolved("window.theme"), "light");
  EXPECT_EQ(resolved("window.current_monitor")["size"], Json({{"width", 1920}, {"height", 1080}}));
  EXPECT_EQ(resolved("window.monitor_from_point", {{"x", 5000}, {"y", 0}}), nullptr);
  EXPECT_EQ(resolved("window.monitor_from_point", {{"x", 10}, {"y", 10}})["position"],
            Json({{"x", 0}, {"y", 0}}));
  EXPECT_FALSE(resolved("window.is_maximized").get<bool>());
  resolved("window.toggle_maximize");
  EXPECT_TRUE(resolved("window.is_maximized").get<bool>());

  resolved("window.set_badge_count", {{"count", 4}});
  // A null count clears the badge, and the fake records that as none.
  resolved("window.set_badge_count", {{"count", nullptr}});
  EXPECT_EQ(window("main")->calls_starting("set_badge_count"),
            (std::vector<std::string>{"set_badge_count:4", "set_badge_count:none"}));
  resolved("window.set_focus");
  EXPECT_EQ(window("main")->calls_starting("set_focus").size(), 1u);

  resolved("webview.set_zoom", {{"value", 1.5}});
  EXPECT_EQ(window("main")->calls_starting("set_zoom"), std::vector<std::string>{"set_zoom:1.5"});
  EXPECT_EQ(rejected("webview.set_zoom", {{"value", "big"}}),
            "invalid argument `value` of command webview.set_zoom: expected a number");
  // Zero passes the type check as a number but is refused as a zoom factor.
  EXPECT_EQ(rejected("webview.set_zoom", {{"value", 0}}), "invalid zoom factor");
  resolved("webview.print");
  resolved("webview.clear_all_browsing_data");
  resolved("webview.toggle_devtools");
  EXPECT_EQ(window("main")->calls_starting("toggle_devtools").size(), 1u);
  EXPECT_EQ(window("main")->calls_starting("print").size(), 1u);
  EXPECT_EQ(window("main")->calls_starting("clear_browsing_data").size(), 1u);
  EXPECT_EQ(resolved("webview.list")[0], Json({{"label", "main"}, {"windowLabel", "main"}}));

  // Closing asks, as the close button does; the window's handlers decide.
  resolved("window.close", {{"label", "splash"}});
  // Nothing refuses the close here, so the splash window ends up destroyed.
  EXPECT_TRUE(window("splash")->destroyed());
}

TEST_F(FrameworkCommands, ApplicationFactsComeFromTheContext) {
  // Version and name come from the shell context's configuration; the page supplies none of them.
  EXPECT_EQ(resolved("app.version"), "1.0.9");
  EXPECT_EQ(resolved("app.name"), "QuorvANta UAE FTA e-invoicing");
  EXPECT_EQ(resolved("app.identifier"), shell_context().config.identifier);
  EXPECT_EQ(resolved("app.supports_multiple_windows"), true);
}

TEST_F(FrameworkCommands, PathsAreTextArithmetic) {
  // Segments join from left to right, and .. removes the segment before it: /a/b plus ../c plus
  // d.txt gives /a/c/d.txt.
  EXPECT_EQ(resolved("path.join", {{"paths", {"/a/b", "../c", "d.txt"}}}), "/a/c/d.txt");
  EXPECT_EQ(resolved("path.normalize", {{"path", "/a/./b/../c"}}), "/a/c");
  EXPECT_EQ(resolved("path.dirname", {{"path", "/a/b/c.txt"}}), "/a/b");
  EXPECT_EQ(resolved("path.basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}), "c");
  // Only the last extension is returned, without its dot, so c.tar.gz gives gz.
  EXPECT_EQ(resolved("path.extname", {{"path", "/a/b/c.tar.gz"}}), "gz");
  EXPECT_EQ(resolved("path.is_absolute", {{"path", "a/b"}}), false);
  // appData resolves under the fake app's base directory followed by the configuration identifier.
  EXPECT_EQ(resolved("path.resolve_directory", {{"directory", "appData"}, {"path", "x"}}),
            (dir.path() / shell_context().config.identifier / "x").string());
  EXPECT_EQ(rejected("path.resolve_directory", {{"directory", "nowhere"}}),
            "unknown directory: nowhere");
}

// What a path on disk holds, "" when nothing is there.
std::string on_disk(const fs::path& path) {
  // A stream that cannot be opened yields nothing, so a missing path reads as "".
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FrameworkCommands, TheGrantedFileScopeIsEmptySoEveryPathIsForbidden) {
  const fs::path data = dir.path() / shell_context().config.identifier;
  fs::create_directories(data);
  testing::write_file(data / "notes.txt", "kept");
  // Kept to show that the refused calls did not even touch the file.
  const auto before = fs::last_write_time(data / "notes.txt");
  const std::pair<const char*, fs::path> cases[] = {
      {"fs.read_text_file", data / "notes.txt"},
      {"fs.read_file", data / "notes.txt"},
      {"fs.read_text_file_lines", data / "notes.txt"},
      {"fs.exists", data / "notes.txt"},
      {"fs.read_dir", data},
      {"fs.mkdir", data / "new"},
      {"fs.read_text_file", "/etc/passwd"},
      {"fs.read_dir", "relative/path"},
  };
  // Every command gets the same arguments, with recursive set so fs.mkdir would create parents if
  // it ever got past the scope check.
  for (const auto& [name, path] : cases)
    EXPECT_EQ(rejected(name, {{"path", path.string()}, {"options", {{"recursive", true}}}}),
              "forbidden path: " + path.string())
        << name;
  EXPECT_FALSE(fs::exists(data / "new"));
  EXPECT_EQ(on_disk(data / "notes.txt"), "kept");
  EXPECT_EQ(fs::last_write_time(data / "notes.txt"), before);
  // Writing is granted to nobody: the check refuses it before the scope.
  EXPECT_EQ(rejected("fs.write_file", {{"path", (data / "x").string()}, {"data", {1}}}),
            "command fs.write_file not allowed");
  // Nothing was written either.
  EXPECT_FALSE(fs::exists(data / "x"));
}

struct ScopedFiles : FrameworkCommands {
  // Granted to fs by SetUp; outside holds the files that every escape tries to reach.
  fs::path scope_dir = dir.path() / "scope";
  fs::path outside = dir.path() / "outside";

  void SetUp() override {
    fs::create_directories(scope_dir / "sub");
    fs::create_directories(outside);
    testing::write_file(scope_dir / "in.txt", "inside\r\nline two");
    testing::write_file(outside / "secret.txt", "secret");
    testing::write_file(scope_dir / "sub" / "private.key", "key");
    // Links inside the scope that point outside it: one to a file and one to a directory.
    fs::create_symlink(outside / "secret.txt", scope_dir / "link.txt");
    fs::create_directory_symlink(outside, scope_dir / "dirlink");
    platform::AppContext context = shell_context();
    // The scope allows anything under scope_dir but denies every .key file at any depth beneath
    // it.
    context.access.global_scopes["fs"].allowed = {Json(scope_dir.string() + "/**")};
    context.access.global_scopes["fs"].denied = {Json{{"path", scope_dir.string() + "/**/*.key"}}};
    // Assigning fx replaces the base fixture's app with one built from the changed context.
    fx = make(std::move(context));
  }
};

TEST_F(ScopedFiles, ReadsWithinTheScope) {
  EXPECT_EQ(resolved("fs.read_text_file", {{"path", (scope_dir / "in.txt").string()}}),
            "inside\r\nline two");
  // Lines split on \r\n as well as \n, so no carriage return stays at the end of the first line.
  EXPECT_EQ(resolved("fs.read_text_file_lines", {{"path", (scope_dir / "in.txt").string()}}),
            Json({"inside", "line two"}));
  // 16 bytes: inside is 6, \r\n is 2, line two is 8. The sub/.. is resolved before the scope
  // check, so the path is accepted.
  EXPECT_EQ(
      resolved("fs.read_file", {{"path", (scope_dir / "sub" / ".." / "in.txt").string()}}).size(),
      16u);
  EXPECT_EQ(resolved("fs.exists", {{"path", (scope_dir / "none").string()}}), false);
  auto entries = resolved("fs.read_dir", {{"path", scope_dir.string()}});
  std::set<std::string> names;
  for (const auto& entry : entries) names.insert(entry["name"].get<std::string>());
  // Both links are listed by name, even though reading through them is refused.
  EXPECT_EQ(names, (std::set<std::string>{"in.txt", "sub", "link.txt", "dirlink"}));
  resolved("fs.mkdir",
           {{"path", (scope_dir / "a" / "b").string()}, {"options", {{"recursive", true}}}});
  EXPECT_TRUE(fs::is_directory(scope_dir / "a" / "b"));
  // Without recursive, creating c/d fails because c does not exist, and nothing is left behind.
  EXPECT_NE(rejected("fs.mkdir", {{"path", (scope_dir / "c" / "d").string()}}), "");
  EXPECT_FALSE(fs::exists(scope_dir / "c"));
}

TEST_F(ScopedFiles, NoPathLeadsOutOfTheScope) {
  // Each path leaves the scope in a different way: by .., by .. through a folder that does not
  // exist, through a file or directory link, by the denied *.key pattern, or by being relative.
  const std::string escapes[] = {
      (scope_dir / ".." / "outside" / "secret.txt").string(),
      (scope_dir / "sub" / ".." / ".." / "outside" / "secret.txt").string(),
      (scope_dir / "nothing" / ".." / ".." / "outside" / "secret.txt").string(),
      (scope_dir / "link.txt").string(),
      (scope_dir / "dirlink" / "secret.txt").string(),
      (scope_dir / "sub" / "private.key").string(),
      "scope/in.txt",
  };
  for (const auto& path : escapes)
    EXPECT_EQ(rejected("fs.read_text_file", {{"path", path}}), "forbidden path: " + path);
  // The same escapes for creation, where the target does not exist yet, including a .key name that
  // only the deny pattern catches.
  const std::string made_outside[] = {
      (scope_dir / ".." / "outside" / "made").string(),
      (scope_dir / "nothing" / ".." / ".." / "outside" / "made").string(),
      (scope_dir / "dirlink" / "made").string(),
      (scope_dir / "sub" / "x.key").string(),
  };
  for (const auto& path : made_outside)
    EXPECT_EQ(rejected("fs.mkdir", {{"path", path}, {"options", {{"recursive", true}}}}),
              "forbidden path: " + path);
  EXPECT_FALSE(fs::exists(outside / "made"));
  EXPECT_FALSE(fs::exists(scope_dir / "sub" / "x.key"));
  // The target of every escape is untouched.
  EXPECT_EQ(on_disk(outside / "secret.txt"), "secret");
}

TEST_F(FrameworkCommands, NotificationsCarryTheirTextsAsData) {
  EXPECT_EQ(resolved("notification.is_permission_granted"), true);
  EXPECT_EQ(resolved("notification.request_permission"), "granted");
  EXPECT_EQ(resolved("notification.permission_state"), "granted");
  // Markup, a file link and shell syntax must reach the backend as plain text, byte for byte.
  const std::string body = "<b>INV-42</b> & <a href=\"file:///etc\">more</a>; $(rm -rf ~)";
  resolved("notification.notify", {{"options", {{"title", "Sent <i>now</i>"}, {"body", body}}}});
  // options may be a bare string, which is taken as the title with an empty body.
  resolved("notification.notify", {{"options", "Title only"}});
  resolved("notification.batch",
           {{"notifications", {{{"id", 7}, {"title", "a"}}, {{"title", "b"}, {"body", "c"}}}}});
  const auto sent = fx.backend->notifications();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].title, "Sent <i>now</i>");
  EXPECT_EQ(sent[0].body, body);
  EXPECT_EQ(sent[1].title, "Title only");
  EXPECT_EQ(sent[1].body, "");
  // A numeric id is recorded as a string.
  EXPECT_EQ(sent[2].id, "7");
  EXPECT_EQ(resolved("notification.get_active").size(), 4u);
  EXPECT_EQ(resolved("notification.get_pending"), Json::array());
  // Entries may be {id} objects or bare ids. The fake records each removal as a notification whose
  // id has a withdraw: prefix.
  resolved("notification.remove_active", {{"notifications", {{{"id", 7}}, sent[0].id}}});
  EXPECT_EQ(resolved("notification.get_active").size(), 2u);
  EXPECT_EQ(fx.backend->notifications().back().id, "withdraw:" + sent[0].id);

  EXPECT_EQ(rejected("notification.notify", {{"options", {{"body", "no title"}}}}),
            "invalid argument `title` of command notification.notify: expected a string");
  fx.backend->fail_notifications(true);
  EXPECT_EQ(rejected("notification.notify", {{"options", "x"}}), "no notification service");
  // With the service failing, notify rejects and the active list stays as it was.
  EXPECT_EQ(resolved("notification.get_active").size(), 2u);
}

// One click may not bury the desktop in notifications: a few a second,
// each text cut between two characters to what a desktop shows.
TEST_F(FrameworkCommands, NotificationsAreFewASecondAndOfBoundedLength) {
  const std::string refusal = "too many notifications: at most 5 a second";
  std::string accents;
  // 5000 two-byte characters, 10000 bytes. Only the first 4096 characters are expected to be kept,
  // so the cut falls between characters and never inside one.
  for (int i = 0; i < 5000; ++i) accents += "\u00e9";
  resolved("notification.notify",
           {{"options", {{"title", accents}, {"body", std::string(10000, 'b')}}}});
  // Exactly 4096 characters is kept whole.
  resolved("notification.notify", {{"options", std::string(4096, 't')}});
  // The batch counts as three, which brings this second's total to five.
  resolved("notification.batch",
           {{"notifications", {{{"title", "a"}}, {{"title", "b"}}, {{"title", "c"}}}}});
  // A batch of one is refused too once all five are used.
  EXPECT_EQ(rejected("notification.notify", {{"options", "one more"}}), refusal);
  EXPECT_EQ(rejected("notification.batch", {{"notifications", {{{"title", "d"}}}}}), refusal);
  // The limit is measured on the fake clock: at 999 ms later calls are still refused, and at 1000
  // ms they are allowed again.
  fx.backend->fake_runtime().advance(std::chrono::milliseconds(999));
  EXPECT_EQ(rejected("notification.notify", {{"options", "still too soon"}}), refusal);
  fx.backend->fake_runtime().advance(std::chrono::milliseconds(1));
  resolved("notification.notify", {{"options", "a second later"}});

  const auto sent = fx.backend->notifications();
  // Six sent: the five from the first second and the one after it.
  ASSERT_EQ(sent.size(), 6u);
  std::string kept;
  for (int i = 0; i < 4096; ++i) kept += "\u00e9";
  EXPECT_EQ(sent[0].title, kept);
  EXPECT_EQ(sent[0].body, std::string(4096, 'b'));
  EXPECT_EQ(sent[1].title, std::string(4096, 't'));
  EXPECT_EQ(sent[5].title, "a second later");
}

// The dialogs of one window show one at a time, as a browser's do: a few
// wait their turn, the rest are refused at once; another window's dialogs
// have a line of their own.
TEST_F(FrameworkCommands, DialogsOfAWindowShowOneAtATime) {
  // Message dialogs stay open until close_message_dialog answers them.
  fx.backend->hold_message_dialogs();
  std::vector<std::shared_ptr<std::optional<Settled>>> calls;
  auto ask = [&](const std::string& text, const std::string& name = "dialog.message") {
    auto [request, settled] = testing::page_call(name, {{"message", text}}, "main", DEV_PAGE);
    fx.app->invoke(std::move(request));
    calls.push_back(settled);
  };
  for (int i = 0; i < 30; ++i) ask("message " + std::to_string(i));
  ask("", "dialog.open");
  fx.backend->fake_runtime().run_until_idle();
  // Only the first message is shown, and the file dialog queued after it is not shown at all.
  EXPECT_EQ(fx.backend->open_message_dialogs(), 1u);
  EXPECT_TRUE(fx.backend->file_dialogs().empty());
  // 1 shown, 16 waiting, 13 refused, the file dialog among them.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The calls that are shown or waiting have no answer yet; each later one was refused while the
    // runtime ran.
    if (i < 17) {
      EXPECT_FALSE(*calls[i]) << i;
      continue;
    }
    ASSERT_TRUE(*calls[i]) << i;
    EXPECT_FALSE((*calls[i])->resolved);
    EXPECT_EQ((*calls[i])->value, "too many dialogs are waiting in this window");
  }

  // Each answer shows the next one, in the order asked.
  for (int i = 0; i < 17; ++i) {
    ASSERT_EQ(fx.backend->open_message_dialogs(), 1u) << i;
    ASSERT_EQ(fx.backend->message_dialogs().size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(fx.backend->message_dialogs().back().second.message, "message " + std::to_string(i));
    // Answers alternate between true and false. Each close shows the next waiting message, so
    // exactly one is ever open and they appear in the order asked.
    ASSERT_TRUE(fx.backend->close_message_dialog(i % 2 == 0));
    ASSERT_TRUE(*calls[i]);
    EXPECT_EQ((*calls[i])->value, i % 2 == 0);
  }
  EXPECT_EQ(fx.backend->open_message_dialogs(), 0u);

  // With the line empty the next dialog shows at once.
  ask("after");
  fx.backend->fake_runtime().run_until_idle();
  EXPECT_EQ(fx.backend->open_message_dialogs(), 1u);
  EXPECT_EQ(fx.backend->message_dialogs().back().second.message, "after");
}

// Each window has a line of its own.
TEST(DialogQueue, WindowsWaitOnlyForTheirOwnDialogs) {
  // With a limit of 1, each window may have one dialog shown and one waiting; a third is refused.
  auto queue = std::make_shared<platform::DialogQueue>(1);
  std::vector<std::string> shown;
  std::map<std::string, std::function<void()>> open;
  // Records the label and keeps its close callback under the window name, which is the text before
  // the first space.
  auto show = [&](std::string what) {
    return [&, what](std::function<void()> closed) {
      shown.push_back(what);
      open[what.substr(0, what.find(' '))] = std::move(closed);
    };
  };
  EXPECT_TRUE(queue->add("main", show("main 1")));
  EXPECT_TRUE(queue->add("main", show("main 2")));
  EXPECT_FALSE(queue->add("main", show("main 3")));
  EXPECT_TRUE(queue->add("other", show("other 1")));
  EXPECT_EQ(shown, (std::vector<std::string>{"main 1", "other 1"}));
  // A copy: closing shows the next dialog, which takes the map's place.
  auto close_main = [&] {
    auto closed = open["main"];
    closed();
    return closed;
  };
  close_main()();  // a second call of the same dialog's end shows nothing more
  EXPECT_EQ(shown, (std::vector<std::string>{"main 1", "other 1", "main 2"}));
  // main 4 waits behind main 2. The first close below shows main 4, and the second closes it,
  // which leaves the main line empty.
  EXPECT_TRUE(queue->add("main", show("main 4")));
  close_main();
  close_main();
  EXPECT_EQ(shown, (std::vector<std::string>{"main 1", "other 1", "main 2", "main 4"}));
  EXPECT_TRUE(queue->add("main", show("main 5")));
  // With nothing shown or waiting, the new dialog shows at once.
  EXPECT_EQ(shown.back(), "main 5");
}

TEST_F(FrameworkCommands, FileDialogsAnswerPathsOrNull) {
  // Each queued answer is used by the next file dialog. The directory call below gets no queued
  // answer and resolves to null.
  fx.backend->answer_file_dialog(
      std::optional<std::vector<fs::path>>({"/home/u/a.xml", "/home/u/b.xml"}));
  EXPECT_EQ(resolved("dialog.open", {{"multiple", true},
                                     {"title", "Import"},
                                     {"defaultPath", "/home/u"},
                                     {"filters", {{{"name", "XML"}, {"extensions", {"xml"}}}}}}),
            Json({"/home/u/a.xml", "/home/u/b.xml"}));
  fx.backend->answer_file_dialog(std::optional<std::vector<fs::path>>({"/home/u/out.pdf"}));
  EXPECT_EQ(resolved("dialog.save", {{"defaultPath", "invoice.pdf"}}), "/home/u/out.pdf");
  EXPECT_EQ(resolved("dialog.open", {{"directory", true}}), nullptr);
  // An error answer rejects the call with its text.
  fx.backend->answer_file_dialog(platform::Error{"the chosen location is not a local file"});
  EXPECT_EQ(rejected("dialog.save"), "the chosen location is not a local file");

  const auto dialogs = fx.backend->file_dialogs();
  // All four dialogs are recorded, including the rejected one.
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[0].first, "main");
  const auto& open = dialogs[0].second;
  EXPECT_EQ(open.mode, platform::FileDialog::Mode::open);
  EXPECT_TRUE(open.multiple);
  EXPECT_EQ(open.title, "Import");
  EXPECT_EQ(open.default_path, fs::path("/home/u"));
  ASSERT_EQ(open.filters.size(), 1u);
  EXPECT_EQ(open.filters[0].extensions, std::vector<std::string>{"xml"});
  EXPECT_EQ(dialogs[1].second.mode, platform::FileDialog::Mode::save);
  EXPECT_EQ(dialogs[1].second.default_path, fs::path("invoice.pdf"));
  EXPECT_TRUE(dialogs[2].second.directory);

  EXPECT_EQ(rejected("dialog.open", {{"filters", "xml"}}),
            "invalid argument `filters` of command dialog.open: expected an array of {name, "
            "extensions}");
  // The malformed filters call is refused before any dialog is shown, so the count stays at four.
  EXPECT_EQ(fx.backend->file_dialogs().size(), 4u);
}

TEST_F(FrameworkCommands, MessageDialogsHaveTheirButtons) {
  // Every message dialog is answered false, which both calls below report.
  fx.backend->answer_message_dialogs(false);
  EXPECT_EQ(resolved("dialog.message", {{"message", "Sure?"}, {"buttons", "yes_no"}}), false);
  EXPECT_EQ(resolved("dialog.message",
                     {{"message", "Go?"}, {"buttons", "ok_cancel"}, {"kind", "warning"}}),
            false);
  // An unknown button set is refused before a dialog is shown, so only two are recorded.
  EXPECT_EQ(rejected("dialog.message", {{"message", "x"}, {"buttons", "maybe"}}),
            "invalid argument `buttons` of command dialog.message: expected \"ok\", \"ok_cancel\" "
            "or \"yes_no\"");
  const auto dialogs = fx.backend->message_dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].second.buttons, platform::MessageDialog::Buttons::yes_no);
  EXPECT_EQ(dialogs[1].second.buttons, platform::MessageDialog::Buttons::ok_cancel);
  EXPECT_EQ(dialogs[1].second.kind, platform::MessageDialog::Kind::warning);
}

}  // namespace
}  // namespace shell
