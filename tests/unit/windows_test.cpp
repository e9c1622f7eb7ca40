#include <gtest/gtest.h>

#include <array>

#include "lib/log.hpp"
#include "test_support.hpp"
#include "windows/page_script.hpp"
#include "windows/web_app.hpp"
#include "windows/windows.hpp"

namespace shell {
namespace {

using platform::Monitor;

// A monitor without panels: all of it is work area.
Monitor monitor_at(platform::PhysicalPosition position, platform::PhysicalSize size) {
  return {.position = position, .size = size, .name = "", .work_area = {position, size}};
}

struct ScreenCase {
  const char* name;
  platform::PhysicalPosition position;
  platform::PhysicalSize size;
  std::vector<Monitor> monitors;
  bool on_screen;
};

TEST(IsOnScreen, NeedsEnoughOverlapOnOneMonitor) {
  const Monitor left = monitor_at({0, 0}, {1920, 1080});
  const Monitor right = monitor_at({1920, 0}, {1920, 1080});
  const ScreenCase cases[] = {
      {"centred", {200, 100}, {1440, 900}, {left}, true},
      {"120 px wide on the right edge", {1800, 100}, {1440, 900}, {left}, true},
      {"119 px wide on the right edge", {1801, 100}, {1440, 900}, {left}, false},
      {"40 px high at the bottom", {200, 1040}, {1440, 900}, {left}, true},
      {"39 px high at the bottom", {200, 1041}, {1440, 900}, {left}, false},
      {"120 px wide on the left edge", {-1320, 0}, {1440, 900}, {left}, true},
      {"119 px wide on the left edge", {-1321, 0}, {1440, 900}, {left}, false},
      {"above the screen", {0, -861}, {1440, 900}, {left}, false},
      {"on the second monitor", {2500, 100}, {1440, 900}, {left, right}, true},
      {"100 px on each of two monitors", {1820, 100}, {200, 900}, {left, right}, false},
      {"no monitor at all", {0, 0}, {1440, 900}, {}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_on_screen(c.position, c.size, c.monitors), c.on_screen) << c.name;
}

class WindowSetup : public ::testing::Test {
 protected:
  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  PageLoadedFlag loaded = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(WindowSetup, SplashIsAFramelessFixedPageShownAtOnce) {
  auto splash = build_splash_window(*fx.app);
  ASSERT_TRUE(splash);
  auto fake = fx.backend->window("splash");
  const auto& o = fake->options();
  EXPECT_EQ(o.title, "Quorvanta E-Invoice");
  EXPECT_EQ(o.content.kind, platform::WebContent::Kind::embedded);
  EXPECT_EQ(o.content.target, "index.html");
  EXPECT_EQ(o.inner_size.width, 560);
  EXPECT_EQ(o.inner_size.height, 360);
  EXPECT_FALSE(o.resizable);
  EXPECT_FALSE(o.decorations);
  EXPECT_TRUE(o.centered);
  EXPECT_FALSE(o.user_agent);
  EXPECT_EQ(o.background->r, 10);
  EXPECT_EQ(o.background->b, 30);
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{"show", "set_focus"}));
  ASSERT_NE(fx.app->try_state<SplashStart>(), nullptr);
  EXPECT_EQ(fx.app->try_state<SplashStart>()->instant, fx.app->runtime().now());
}

TEST_F(WindowSetup, MainIsBuiltHiddenOnTheFirstUrlWithTheDesktopUserAgent) {
  // Not the sign-in page: the window must open on what it is given.
  const std::string first = "https://app.quorvanta.example/en/invoices/42?tab=lines#top";
  ASSERT_TRUE(build_main_window(*fx.app, *platform::url::Url::parse(first), loaded));
  auto fake = fx.backend->window("main");
  const auto& o = fake->options();
  EXPECT_EQ(o.title, "Quorvanta E-Invoice");
  EXPECT_EQ(o.content.kind, platform::WebContent::Kind::external);
  EXPECT_EQ(o.content.target, first);
  EXPECT_FALSE(o.visible);
  EXPECT_TRUE(o.centered);
  EXPECT_TRUE(o.resizable);
  EXPECT_TRUE(o.maximizable);
  EXPECT_TRUE(o.decorations);
  EXPECT_EQ(o.min_inner_size->width, 1024);
  EXPECT_EQ(o.min_inner_size->height, 640);
  EXPECT_EQ(o.max_inner_size->width, 2560);
  EXPECT_EQ(o.max_inner_size->height, 1600);
  EXPECT_EQ(o.inner_size.width, 1440);
  EXPECT_EQ(o.inner_size.height, 900);
  ASSERT_TRUE(o.background);
  EXPECT_EQ((std::array{o.background->r, o.background->g, o.background->b, o.background->a}),
            (std::array<std::uint8_t, 4>{252, 252, 253, 255}));
  EXPECT_EQ(o.user_agent,
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
            "Gecko) Version/17.0 Safari/605.1.15 QuorvantaEinvoiceDesktop/1.0.9");
  ASSERT_EQ(o.main_frame_scripts.size(), 1u);
  EXPECT_EQ(o.main_frame_scripts[0], main_page_script(web_app_origin()));
  EXPECT_TRUE(fake->calls().empty());

  // The page-load handler is the main window's: a finished load marks the page loaded.
  ASSERT_TRUE(o.on_page_load);
  o.on_page_load(platform::PageLoadEvent::started, first);
  EXPECT_FALSE(loaded->load());
  o.on_page_load(platform::PageLoadEvent::finished, first);
  EXPECT_TRUE(loaded->load());
}

TEST_F(WindowSetup, AWindowThatCannotBeBuiltIsAnError) {
  fx.backend->fail_window("main");
  auto url = platform::url::Url::parse("https://app.quorvanta.example/en/sign-in");
  auto main = build_main_window(*fx.app, *url, loaded);
  ASSERT_FALSE(main);
  EXPECT_NE(main.error().message.find("main"), std::string::npos);
}

TEST_F(WindowSetup, OffScreenMainIsLoggedAndCentred) {
  const auto log = dir.path() / testing::TEST_IDENTIFIER / "vq-desktop.log";
  auto url = platform::url::Url::parse("https://app.quorvanta.example/en/sign-in");
  auto main = build_main_window(*fx.app, *url, loaded);
  auto fake = fx.backend->window("main");
  EXPECT_EXIT(
      {
        set_app_handle(fx.app);
        fake->set_geometry({5000, 0}, {1440, 900}, {monitor_at({0, 0}, {1920, 1080})});
        recenter_if_off_screen(*main);
        fake->set_geometry({100, 100}, {1440, 900}, {monitor_at({0, 0}, {1920, 1080})});
        recenter_if_off_screen(*main);
        fake->set_geometry({5000, 0}, {1440, 900}, {});
        fake->fail("available_monitors");
        recenter_if_off_screen(*main);
        std::_Exit(fake->calls() == std::vector<std::string>{"center"} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testing::read_file(log),
            "[vq-desktop] Restored window position is off-screen (monitor likely disconnected) "
            "— recentering\n");
}

}  // namespace
}  // namespace shell
