#include <gtest/gtest.h>

#include "context/build_config.hpp"
#include "test_support.hpp"
#include "windows/main_window.hpp"
#include "windows/page_load.hpp"
#include "windows/windows.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;
using platform::PageLoadEvent;

class PageLoad : public ::testing::Test {
 protected:
  PageLoad() {
    (void)fx.app->build_window(testing::window_named(SPLASH_LABEL));
    (void)fx.app->build_window(testing::window_named(MAIN_LABEL, false));
    fx.app->manage(SplashStart{runtime().now()});
  }
  platform::fake::FakeRuntime& runtime() { return fx.backend->fake_runtime(); }
  std::shared_ptr<platform::fake::FakeWindow> splash() { return fx.backend->window(SPLASH_LABEL); }
  std::shared_ptr<platform::fake::FakeWindow> main() { return fx.backend->window(MAIN_LABEL); }
  void finish(const std::string& url = std::string(build_config::QUORVANTA_WEB_URL) +
                                       "/en/invoices/42") {
    handle_main_page_load(fx.app, loaded, PageLoadEvent::finished, url);
  }
  void go_offline() { fx.app->try_state<NetworkState>()->online = false; }
  std::filesystem::path session_file() {
    return dir.path() / testing::TEST_IDENTIFIER / "last-session.txt";
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  PageLoadedFlag loaded = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(PageLoad, StartedOnlyReports) {
  handle_main_page_load(fx.app, loaded, PageLoadEvent::started, "https://x.example/");
  runtime().advance(1s);
  EXPECT_FALSE(loaded->load());
  EXPECT_TRUE(splash()->calls().empty());
  EXPECT_TRUE(main()->calls().empty());
}

TEST_F(PageLoad, EarlyFinishWaitsOutTheSplashMinimum) {
  runtime().advance(250ms);
  finish();
  EXPECT_TRUE(loaded->load());
  runtime().advance(349ms);
  EXPECT_TRUE(splash()->calls().empty());
  EXPECT_FALSE(main()->visible());
  runtime().advance(1ms);
  EXPECT_EQ(splash()->calls(), std::vector<std::string>{"close"});
  EXPECT_EQ(main()->calls(), (std::vector<std::string>{"show", "set_focus"}));
  EXPECT_EQ(fx.app->get_window(SPLASH_LABEL), std::nullopt);
}

TEST_F(PageLoad, LateFinishSwapsAtOnce) {
  runtime().advance(2s);
  finish();
  EXPECT_EQ(splash()->calls(), std::vector<std::string>{"close"});
  EXPECT_EQ(main()->calls(), (std::vector<std::string>{"show", "set_focus"}));
  EXPECT_EQ(runtime().live_tasks(), 0u);
}

TEST_F(PageLoad, FinishWhileOfflineChangesNothing) {
  runtime().advance(2s);
  go_offline();
  finish();
  runtime().advance(1s);
  EXPECT_FALSE(loaded->load());
  EXPECT_TRUE(splash()->calls().empty());
  EXPECT_FALSE(std::filesystem::exists(session_file()));

  fx.app->try_state<NetworkState>()->online = true;
  finish();
  EXPECT_TRUE(loaded->load());
  EXPECT_EQ(splash()->calls(), std::vector<std::string>{"close"});
}

TEST_F(PageLoad, LaterFinishesSaveButNeverSwapAgain) {
  runtime().advance(2s);
  finish(std::string(build_config::QUORVANTA_WEB_URL) + "/en/sign-in");
  EXPECT_TRUE(loaded->load());
  EXPECT_FALSE(std::filesystem::exists(session_file()));
  (void)main()->hide();
  finish(std::string(build_config::QUORVANTA_WEB_URL) + "/en/invoices/7");
  runtime().advance(1s);
  EXPECT_EQ(testing::read_file(session_file()),
            std::string(build_config::QUORVANTA_WEB_URL) + "/en/invoices/7");
  EXPECT_EQ(main()->calls(), (std::vector<std::string>{"show", "set_focus", "hide"}));
}

TEST_F(PageLoad, WithoutSplashStartOrNetworkStateTheFirstFinishSwapsAtOnce) {
  auto bare = platform::fake::make_fake_app(dir.path());
  (void)bare.app->build_window(testing::window_named(SPLASH_LABEL));
  (void)bare.app->build_window(testing::window_named(MAIN_LABEL, false));
  handle_main_page_load(bare.app, loaded, PageLoadEvent::finished, "https://x.example/en/a");
  EXPECT_EQ(bare.backend->window(SPLASH_LABEL)->calls(), std::vector<std::string>{"close"});
  EXPECT_TRUE(bare.backend->window(MAIN_LABEL)->visible());
}

TEST_F(PageLoad, SwapWithTheSplashGoneOnlyShowsTheMainWindow) {
  (void)splash()->close();
  swap_splash_for_main(*fx.app);
  EXPECT_EQ(splash()->calls(), std::vector<std::string>{"close"});
  EXPECT_EQ(main()->calls(), (std::vector<std::string>{"show", "set_focus"}));
}

TEST_F(PageLoad, NetworkOnlineReloadsOnlyUntilTheFirstLoad) {
  reload_main_if_not_loaded(*fx.app, loaded);
  EXPECT_EQ(main()->calls(), std::vector<std::string>{"eval:window.location.reload()"});
  runtime().advance(1s);
  finish();
  reload_main_if_not_loaded(*fx.app, loaded);
  EXPECT_EQ(main()->calls_starting("eval:").size(), 1u);
}

TEST_F(PageLoad, ALoadThatEndedOfflineIsReloadedOnceOnlineAndTheSplashGoes) {
  runtime().advance(2s);
  go_offline();
  // The document came, its resources failed while the server was away.
  main()->set_page_load_state({.committed = true, .failed = false, .finished = true});
  finish();
  reload_main_if_not_loaded(*fx.app, loaded);  // an online probe would come first
  fx.app->try_state<NetworkState>()->online = true;
  reload_main_if_not_loaded(*fx.app, loaded);
  EXPECT_EQ(main()->calls_starting("eval:").size(), 2u);
  main()->set_page_load_state({.committed = true});
  reload_main_if_not_loaded(*fx.app, loaded);
  EXPECT_EQ(main()->calls_starting("eval:").size(), 2u) << "the reload is only still loading";
  finish();
  EXPECT_EQ(splash()->calls(), std::vector<std::string>{"close"});
  EXPECT_FALSE(fx.app->get_window(SPLASH_LABEL));
  EXPECT_TRUE(main()->visible());
}

// A main page that keeps ending its web process is reloaded only when the
// end before was a minute ago or more; sooner, the error page shows.
TEST(MainPageProcessEnd, ReloadsUnlessItEndedWithinTheMinuteBefore) {
  using platform::WebProcessEnd;
  const std::string ended = "[vq-desktop] Main page's web process ended ";
  const std::string reloading = " — reloading";
  const std::string again = " again within a minute — showing the error page";
  struct End {
    platform::Duration after;
    WebProcessEnd end;
    std::string recovery;
    std::string line;
  };
  const End ends[] = {
      {0s, WebProcessEnd::crashed, "recover:reload", ended + "(crashed)" + reloading},
      {59s, WebProcessEnd::exceeded_memory_limit, "recover:error_page",
       ended + "(exceeded memory limit)" + again},
      // The error page's own process: still within a minute of the last end.
      {59s, WebProcessEnd::crashed, "recover:error_page", ended + "(crashed)" + again},
      {60s, WebProcessEnd::terminated_by_api, "recover:reload",
       ended + "(terminated by API)" + reloading},
  };
  testing::TempDir dir;
  auto fx = testing::make_shell_app(dir.path());
  auto loaded = std::make_shared<std::atomic<bool>>(false);
  auto first = platform::url::Url::parse("https://app.quorvanta.example/en/invoices");
  ASSERT_TRUE(first);
  ASSERT_TRUE(build_main_window(*fx.app, *first, loaded));
  auto main = fx.backend->window(MAIN_LABEL);
  testing::with_app_log(fx.app, [&] {
    for (const auto& e : ends) {
      fx.backend->fake_runtime().advance(e.after);
      main->end_web_process(e.end);
      EXPECT_EQ(main->calls().back(), e.recovery) << e.line;
    }
  });
  std::vector<std::string> lines;
  for (const auto& line : testing::lines_of(
           testing::read_file(dir.path() / testing::TEST_IDENTIFIER / "vq-desktop.log")))
    if (line.find("web process") != std::string::npos) lines.push_back(line);
  std::vector<std::string> expected;
  for (const auto& e : ends) expected.push_back(e.line);
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(loaded->load()) << "an end is no load";
}

}  // namespace
}  // namespace shell
