#include <gtest/gtest.h>

#include "context/build_config.hpp"
#include "test_support.hpp"
#include "windows/main_window.hpp"
#include "windows/page_load.hpp"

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

}  // namespace
}  // namespace shell
