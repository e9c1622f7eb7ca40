#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/build_config.hpp"
#include "context/embedded_assets.hpp"
#include "deep_link/current_deep_links.hpp"
#include "deep_link/deep_link.hpp"
#include "deep_link/second_instance.hpp"
#include "lib/setup.hpp"
#include "platform/components/deep_links.hpp"
#include "test_support.hpp"
#include "windows/first_page.hpp"

namespace shell {
namespace {

using platform::Json;
using platform::url::Url;

// The shell's app on the fake with its real compiled-in context, so that the
// deep-link component reads the schemes the shell is built with.
platform::fake::FakeApp make_linked_app(const std::filesystem::path& root,
                                        std::vector<std::string> launch_args = {},
                                        bool with_pending = true) {
  static const platform::AppContext context =
      build_app_context(EMBEDDED_ASSETS, shell_command_names());
  platform::AppConfig config;
  config.components = testing::shell_components();
  platform::StateMap state;
  state.manage(ZoomState(1.0));
  if (with_pending) state.manage(PendingDeepLink{});
  state.manage(NetworkState(true));
  auto fx = platform::fake::make_fake_app(root, context, std::move(config), std::move(state));
  fx.backend->set_launch_arguments(std::move(launch_args));
  return fx;
}

std::optional<std::string> pending_path(const platform::App& app) {
  auto* pending = app.try_state<PendingDeepLink>();
  if (!pending) return std::nullopt;
  std::lock_guard lock(pending->mutex);
  return pending->path;
}

void set_pending(const platform::App& app, std::string path) {
  auto* pending = app.try_state<PendingDeepLink>();
  std::lock_guard lock(pending->mutex);
  pending->path = std::move(path);
}

// The payloads of every vq://deep-link the pages received, in order.
std::vector<Json> announced(const platform::fake::FakeBackend& backend) {
  std::vector<Json> paths;
  for (const auto& event : backend.page_events_named(DEEP_LINK_EVENT))
    paths.push_back(event.payload);
  return paths;
}

// A main window whose page stands as `state` says: a committed document
// listens to announcements, anything else is not there to hear them.
std::shared_ptr<platform::fake::FakeWindow> main_showing(platform::fake::FakeApp& fx,
                                                         platform::PageLoadState state) {
  EXPECT_TRUE(fx.app->build_window(testing::window_named("main", false)));
  auto main = fx.backend->window("main");
  main->set_page_load_state(state);
  return main;
}

constexpr platform::PageLoadState DOCUMENT_OPEN{true, false};
constexpr platform::PageLoadState NOT_ARRIVED{false, false};
constexpr platform::PageLoadState LOAD_FAILED{false, true};

std::string web_page(const std::string& path) {
  return std::string(build_config::QUORVANTA_WEB_URL) + path;
}

// --- links to in-app paths ----------------------------------------------------

struct DeepLinkCase {
  const char* link;
  std::optional<std::string> path;
};

TEST(DeepLinkToPath, MapsLinksOfTheSchemeToInAppPaths) {
  const DeepLinkCase cases[] = {
      {"quorvanta-einvoice://invoices/42", "/en/invoices/42"},
      {"quorvanta-einvoice://ar/invoices/42", "/ar/invoices/42"},
      {"quorvanta-einvoice://en", "/en"},
      {"quorvanta-einvoice://ar", "/ar"},
      {"quorvanta-einvoice://", "/en"},
      {"quorvanta-einvoice:///", "/en"},
      {"quorvanta-einvoice:///en/settings", "/en/settings"},
      {"quorvanta-einvoice:invoices", "/en/invoices"},
      {"quorvanta-einvoice:ar/reports", "/ar/reports"},
      {"quorvanta-einvoice:/ar", "/ar"},
      {"quorvanta-einvoice:?q=1", "/en?q=1"},
      {"quorvanta-einvoice://invoices/?id=7#lines", "/en/invoices?id=7#lines"},
      {"quorvanta-einvoice://invoices?", "/en/invoices?"},
      {"quorvanta-einvoice://invoices#", "/en/invoices#"},
      {"quorvanta-einvoice://invoices?a=%20b#x%20y", "/en/invoices?a=%20b#x%20y"},
      {"quorvanta-einvoice://invoices?a= b", "/en/invoices?a=%20b"},
      // Only an exact locale segment counts; the host keeps its letter case.
      {"quorvanta-einvoice://en-US/x", "/en/en-US/x"},
      {"quorvanta-einvoice://EN/x", "/en/EN/x"},
      {"quorvanta-einvoice://invoices/en", "/en/invoices/en"},
      {"quorvanta-einvoice://invoices//lines", "/en/invoices//lines"},
      {"QUORVANTA-EINVOICE://reports", "/en/reports"},
      {"quorvanta-einvoice://user:pw@reports:8080/x", "/en/reports/x"},
      {"https://app.quorvanta.example/en/x", std::nullopt},
      {"quorvanta-einvoices://invoices", std::nullopt},
      {"mailto:someone@quorvanta.example", std::nullopt},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.link);
    ASSERT_TRUE(url) << c.link;
    EXPECT_EQ(deep_link_to_path(*url), c.path) << c.link;
  }
}

TEST(TakePendingDeepLink, ReturnsThePathOnceThenNone) {
  testing::TempDir dir;
  auto fx = testing::make_shell_app(dir.path());
  set_pending(*fx.app, "/en/reports");
  EXPECT_EQ(take_pending_deep_link(*fx.app), "/en/reports");
  EXPECT_EQ(take_pending_deep_link(*fx.app), std::nullopt);

  auto bare = platform::fake::make_fake_app(dir.path());
  EXPECT_EQ(take_pending_deep_link(*bare.app), std::nullopt);
}

// --- links the system opens while the shell runs -------------------------------

struct OpenUrlCase {
  const char* what;
  Json payload;
  std::optional<std::string> path;  // delivered; none: nothing happens
};

TEST(DeepLinkEvent, DeliversTheFirstLinkThatMaps) {
  const OpenUrlCase cases[] = {
      {"one link", Json::array({"quorvanta-einvoice://invoices/42"}), "/en/invoices/42"},
      {"a web address first",
       Json::array({"https://app.quorvanta.example/en/x", "quorvanta-einvoice://reports"}),
       "/en/reports"},
      {"the first of two", Json::array({"quorvanta-einvoice://a", "quorvanta-einvoice://b"}),
       "/en/a"},
      {"no link of the scheme", Json::array({"https://app.quorvanta.example/"}), std::nullopt},
      {"an empty array", Json::array(), std::nullopt},
      {"an element that is no URL", Json::array({"not a url"}), std::nullopt},
      {"a later element that is no URL",
       Json::array({"quorvanta-einvoice://a", "quorvanta-einvoice://[bad"}), std::nullopt},
      {"an element that is no string", Json::array({"quorvanta-einvoice://a", 7}), std::nullopt},
      {"a nested array", Json::array({Json::array({"quorvanta-einvoice://a"})}), std::nullopt},
      {"a bare string", Json("quorvanta-einvoice://a"), std::nullopt},
      {"an object", Json{{"url", "quorvanta-einvoice://a"}}, std::nullopt},
      {"null", Json(nullptr), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path());
    main_showing(fx, DOCUMENT_OPEN);
    handle_deep_link_event(*fx.app, {platform::DEEP_LINK_OPEN_URL_EVENT, c.payload});
    EXPECT_EQ(pending_path(*fx.app), std::nullopt);
    if (c.path)
      EXPECT_EQ(announced(*fx.backend), std::vector<Json>{Json(*c.path)});
    else
      EXPECT_TRUE(announced(*fx.backend).empty());
  }
}

// Announced to an open document or kept for the next, never both: the
// announced navigation's document would take the kept path and load it again.
TEST(DeepLinkDelivery, AnOpenDocumentHearsTheLinkElseTheNextDocumentTakesIt) {
  struct Case {
    const char* what;
    std::optional<platform::PageLoadState> main;  // none: no main window
    bool announced;
  };
  const Case cases[] = {
      {"a document is open", DOCUMENT_OPEN, true},
      {"the document has not arrived", NOT_ARRIVED, false},
      {"the load failed", LOAD_FAILED, false},
      {"no main window yet", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path());
    if (c.main) main_showing(fx, *c.main);
    deliver_deep_link(*fx.app, "/en/invoices/42");
    if (c.announced) {
      EXPECT_EQ(announced(*fx.backend), std::vector<Json>{Json("/en/invoices/42")});
      EXPECT_EQ(take_pending_deep_link(*fx.app), std::nullopt);
    } else {
      EXPECT_TRUE(announced(*fx.backend).empty());
      EXPECT_EQ(take_pending_deep_link(*fx.app), "/en/invoices/42");
    }
  }
}

TEST(DeepLinkDelivery, AMainWindowThatCannotTellItsLoadKeepsTheLink) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  main_showing(fx, DOCUMENT_OPEN)->fail("page_load_state");
  deliver_deep_link(*fx.app, "/en/x");
  EXPECT_TRUE(announced(*fx.backend).empty());
  EXPECT_EQ(pending_path(*fx.app), "/en/x");
}

TEST(DeepLinkEvent, ALaterLinkReplacesAnUntakenOneAndNoiseLeavesItAlone) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  set_pending(*fx.app, "/en/old");
  handle_deep_link_event(*fx.app, {"", Json::array({"nonsense"})});
  EXPECT_EQ(pending_path(*fx.app), "/en/old");
  handle_deep_link_event(*fx.app, {"", Json::array({"quorvanta-einvoice://new"})});
  EXPECT_EQ(pending_path(*fx.app), "/en/new");
}

TEST(DeepLinkEvent, WithoutPendingStateTheLinkIsStillAnnounced) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path(), {}, /*with_pending=*/false);
  main_showing(fx, DOCUMENT_OPEN);
  handle_deep_link_event(*fx.app, {"", Json::array({"quorvanta-einvoice://ar"})});
  EXPECT_EQ(announced(*fx.backend), std::vector<Json>{Json("/ar")});
}

TEST(DeepLinkEvent, TheListenerHearsTheComponentsEventAndThePageHearsTheLinkOnce) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  main_showing(fx, DOCUMENT_OPEN);
  ASSERT_TRUE(listen_deep_links(*fx.app));
  std::vector<Json> heard;
  ASSERT_TRUE(fx.app->listen(DEEP_LINK_EVENT,
                             [&](const platform::Event& e) { heard.push_back(e.payload); }));

  ASSERT_TRUE(fx.app->emit(platform::DEEP_LINK_OPEN_URL_EVENT,
                           Json::array({"quorvanta-einvoice://invoices/7?tab=lines"})));
  EXPECT_EQ(heard, std::vector<Json>{Json("/en/invoices/7?tab=lines")});
  EXPECT_EQ(announced(*fx.backend), heard);
  EXPECT_EQ(take_pending_deep_link(*fx.app), std::nullopt);
}

TEST(DeepLinkEvent, TheSetupHookRegistersTheListener) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  // The hook fills the process's one log slot: it runs in a child. Its
  // main window's first page has not arrived: the link waits for it.
  EXPECT_EXIT(
      {
        bool ok = static_cast<bool>(setup_app(*fx.app)) &&
                  fx.app->emit(platform::DEEP_LINK_OPEN_URL_EVENT,
                               Json::array({"quorvanta-einvoice://reports"})) &&
                  announced(*fx.backend).empty() && pending_path(*fx.app) == "/en/reports";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DeepLinkEvent, TheListenerDoesNotKeepTheApplicationAlive) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  ASSERT_TRUE(listen_deep_links(*fx.app));
  std::weak_ptr<platform::App> weak = fx.app;
  fx.app.reset();
  EXPECT_TRUE(weak.expired());
}

// --- second launch ---------------------------------------------------------------

struct SecondLaunchCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<Json> paths;
};

TEST(SecondInstance, AnnouncesEveryLinkOfTheSchemeInOrderToAnOpenPageAndKeepsNone) {
  const SecondLaunchCase cases[] = {
      {"two links",
       {"quorvanta-einvoice-desktop", "quorvanta-einvoice://a", "quorvanta-einvoice://b"},
       {Json("/en/a"), Json("/en/b")}},
      {"the same link twice",
       {"quorvanta-einvoice-desktop", "quorvanta-einvoice://a", "quorvanta-einvoice://a"},
       {Json("/en/a"), Json("/en/a")}},
      {"other arguments skipped",
       {"quorvanta-einvoice-desktop", "--verbose", "https://app.quorvanta.example/en/x",
        "relative/path", "quorvanta-einvoice://ar/reports?y=2025", "", "quorvanta-einvoice://[x"},
       {Json("/ar/reports?y=2025")}},
      {"the program itself is no link", {"quorvanta-einvoice://a"}, {}},
      {"no arguments at all", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path());
    main_showing(fx, DOCUMENT_OPEN);
    handle_second_instance(fx.app, c.args, "/somewhere");
    EXPECT_EQ(announced(*fx.backend), c.paths);
    EXPECT_EQ(pending_path(*fx.app), std::nullopt);
  }
}

// The whole road of a second launch on the fake: its links reach the page
// once each, by one way or the other.
TEST(SecondLaunch, EachLinkReachesThePageOnceWhetherOrNotItsDocumentHasArrived) {
  struct Case {
    const char* what;
    platform::PageLoadState main;
    std::vector<std::string> args;
    std::optional<std::string> pending;
    std::vector<Json> announced;
  };
  const std::vector<std::string> two_links{
      "quorvanta-einvoice-desktop", "quorvanta-einvoice://invoices/42", "quorvanta-einvoice://b"};
  const Case cases[] = {
      {"a document is open",
       DOCUMENT_OPEN,
       two_links,
       std::nullopt,
       {Json("/en/invoices/42"), Json("/en/b")}},
      // The later link wins, as the later of two navigations would.
      {"during the first load", NOT_ARRIVED, two_links, "/en/b", {}},
      {"no link", DOCUMENT_OPEN, {"quorvanta-einvoice-desktop", "--flag"}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    static const platform::AppContext context =
        build_app_context(EMBEDDED_ASSETS, shell_command_names());
    platform::AppConfig config;
    config.components = testing::shell_components();
    config.components.front() = platform::component::SingleInstance{handle_second_instance};
    platform::StateMap state;
    state.manage(PendingDeepLink{});
    auto fx =
        platform::fake::make_fake_app(dir.path(), context, std::move(config), std::move(state));
    ASSERT_TRUE(listen_deep_links(*fx.app));
    main_showing(fx, c.main);
    fx.app->second_launch(c.args, "/somewhere");
    EXPECT_TRUE(announced(*fx.backend).empty()) << "the launch is handled on a worker";
    fx.backend->fake_runtime().run_until_idle();
    EXPECT_EQ(pending_path(*fx.app), c.pending);
    EXPECT_EQ(announced(*fx.backend), c.announced);
    EXPECT_TRUE(fx.backend->page_events_named(platform::DEEP_LINK_OPEN_URL_EVENT).empty());
  }
}

TEST(SecondLaunch, ALinkDuringTheFirstLoadIsTakenOnceAndALaterOneOnlyAnnounced) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  auto main = main_showing(fx, NOT_ARRIVED);
  handle_second_instance(fx.app, {"quorvanta-einvoice-desktop", "quorvanta-einvoice://early"}, "");
  EXPECT_TRUE(announced(*fx.backend).empty());

  // The first document arrives, and its poll takes the link: once.
  main->set_page_load_state(DOCUMENT_OPEN);
  EXPECT_EQ(take_pending_deep_link(*fx.app), "/en/early");
  EXPECT_EQ(take_pending_deep_link(*fx.app), std::nullopt);

  // The next link goes to that open document alone; the document that its
  // navigation brings finds nothing to take.
  handle_second_instance(fx.app, {"quorvanta-einvoice-desktop", "quorvanta-einvoice://later"}, "");
  EXPECT_EQ(announced(*fx.backend), std::vector<Json>{Json("/en/later")});
  EXPECT_EQ(take_pending_deep_link(*fx.app), std::nullopt);
}

TEST(SecondInstance, LeavesAnUntakenLinkAsItIs) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  main_showing(fx, DOCUMENT_OPEN);
  set_pending(*fx.app, "/en/cold");
  handle_second_instance(fx.app, {"quorvanta-einvoice-desktop", "quorvanta-einvoice://warm"}, "");
  EXPECT_EQ(pending_path(*fx.app), "/en/cold");
  EXPECT_EQ(announced(*fx.backend), std::vector<Json>{Json("/en/warm")});
}

TEST(SecondInstance, BringsTheMainWindowForwardEvenWhileTheSplashIsUp) {
  testing::TempDir dir;
  auto fx = make_linked_app(dir.path());
  ASSERT_TRUE(fx.app->build_window(testing::window_named("splash", true)));
  ASSERT_TRUE(fx.app->build_window(testing::window_named("main", false)));
  handle_second_instance(fx.app, {"quorvanta-einvoice-desktop"}, "");
  auto main = fx.backend->window("main");
  EXPECT_EQ(main->calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
  EXPECT_TRUE(main->visible());
  EXPECT_TRUE(fx.backend->window("splash")->calls().empty());
}

TEST(SecondInstance, WindowFailuresAndAMissingMainWindowLoseNoLink) {
  const std::vector<std::string> args{"quorvanta-einvoice-desktop", "quorvanta-einvoice://x"};
  {
    SCOPED_TRACE("every window step fails");
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path());
    auto main = main_showing(fx, DOCUMENT_OPEN);
    for (const char* op : {"show", "unminimize", "set_focus"}) main->fail(op);
    handle_second_instance(fx.app, args, "");
    EXPECT_EQ(main->calls(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    EXPECT_EQ(announced(*fx.backend), std::vector<Json>{Json("/en/x")});
  }
  {
    SCOPED_TRACE("no main window");
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path());
    ASSERT_TRUE(fx.app->build_window(testing::window_named("splash", true)));
    handle_second_instance(fx.app, args, "");
    EXPECT_TRUE(fx.backend->window("splash")->calls().empty());
    // No page to hear it: it waits for the main page's first document.
    EXPECT_TRUE(announced(*fx.backend).empty());
    EXPECT_EQ(pending_path(*fx.app), "/en/x");
  }
}

// --- links the program was started with ------------------------------------------

struct LaunchCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> links;
};

TEST(CurrentDeepLinks, AreTheLaunchArgumentsOfTheConfiguredScheme) {
  const LaunchCase cases[] = {
      {"one link",
       {"/usr/bin/quorvanta-einvoice-desktop", "quorvanta-einvoice://invoices/42"},
       {"quorvanta-einvoice://invoices/42"}},
      {"links among other arguments, in order",
       {"quorvanta-einvoice-desktop", "quorvanta-einvoice://b", "--flag",
        "https://app.quorvanta.example/", "QUORVANTA-EINVOICE://a", "not a url"},
       {"quorvanta-einvoice://b", "quorvanta-einvoice://a"}},
      {"the program itself is no link", {"quorvanta-einvoice://a"}, {}},
      {"no arguments", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path(), c.args);
    auto links = current_deep_links(*fx.app);
    ASSERT_TRUE(links);
    EXPECT_EQ(*links, c.links);
  }
}

TEST(CurrentDeepLinks, ComeFromTheConfigurationsSchemesOnlyAndNeedTheComponent) {
  testing::TempDir dir;
  const std::vector<std::string> args{"app", "other-app://x", "quorvanta-einvoice://y",
                                      "third://z"};
  platform::AppContext context;
  context.config.components["deep-link"] = {
      {"desktop", {{"schemes", {"Other-App", "quorvanta-einvoice"}}}}};
  platform::AppConfig with_component;
  with_component.components = {platform::component::DeepLinks{}};
  auto fx = platform::fake::make_fake_app(dir.path(), context, with_component);
  fx.backend->set_launch_arguments(args);
  EXPECT_EQ(platform::current_deep_link_urls(*fx.app).value(),
            (std::vector<std::string>{"other-app://x", "quorvanta-einvoice://y"}));

  auto unconfigured = platform::fake::make_fake_app(dir.path(), {}, with_component);
  unconfigured.backend->set_launch_arguments(args);
  EXPECT_TRUE(platform::current_deep_link_urls(*unconfigured.app).value().empty());

  auto without = platform::fake::make_fake_app(dir.path(), context);
  without.backend->set_launch_arguments(args);
  EXPECT_FALSE(platform::current_deep_link_urls(*without.app));
}

// --- the first page of a start by a link ------------------------------------------

struct FirstPageCase {
  const char* what;
  std::optional<std::string> pending;
  std::vector<std::string> args;
  std::string first_url;
};

TEST(FirstPageFromALink, ALinkBeatsTheLastSessionAndPendingBeatsTheLaunch) {
  const std::string saved = web_page("/en/invoices/1001");
  const FirstPageCase cases[] = {
      {"a launch link",
       std::nullopt,
       {"quorvanta-einvoice-desktop", "quorvanta-einvoice://invoices/42?tab=lines#total"},
       web_page("/en/invoices/42?tab=lines#total")},
      {"the first launch link that maps",
       std::nullopt,
       {"quorvanta-einvoice-desktop", "https://app.quorvanta.example/x",
        "quorvanta-einvoice://ar/reports", "quorvanta-einvoice://invoices"},
       web_page("/ar/reports")},
      {"no launch link of the scheme", std::nullopt, {"quorvanta-einvoice-desktop", "--x"}, saved},
      {"only the program", std::nullopt, {"quorvanta-einvoice://invoices"}, saved},
      {"a pending link first",
       "/en/settings",
       {"quorvanta-einvoice-desktop", "quorvanta-einvoice://invoices"},
       web_page("/en/settings")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto fx = make_linked_app(dir.path(), c.args);
    testing::write_file(dir.path() / fx.app->context().config.identifier / "last-session.txt",
                        saved + "\n");
    if (c.pending) set_pending(*fx.app, *c.pending);
    EXPECT_EQ(resolve_initial_url(*fx.app).href(), c.first_url);
    EXPECT_EQ(pending_path(*fx.app), std::nullopt);
  }
}

}  // namespace
}  // namespace shell
