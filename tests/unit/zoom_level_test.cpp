#include <gtest/gtest.h>

#include "test_support.hpp"
#include "zoom/zoom_level.hpp"

namespace shell {
namespace {

struct ZoomFileCase {
  std::optional<std::string> content;  // none: no file
  double level;
};

TEST(LoadZoomLevel, RestoresOnlyAWellFormedFactorInRange) {
  const ZoomFileCase cases[] = {
      {std::nullopt, 1.0},
      {"1.2000000000000002\n", 1.2000000000000002},
      {"  0.5 ", 0.5},
      {"2.5", 2.5},
      {"1", 1.0},
      {"+1.5", 1.5},
      {".75", 0.75},
      {"2.", 2.0},
      {"15e-1", 1.5},
      {"2.6", 1.0},
      {"0.49", 1.0},
      {"3", 1.0},
      {"-1.5", 1.0},
      {"abc", 1.0},
      {"", 1.0},
      {".", 1.0},
      {"1.5x", 1.0},
      {"nan", 1.0},
      {"inf", 1.0},
      {"0x1p0", 1.0},
      {"\xff", 1.0},
      // Unicode white space is trimmed as well: no-break, ideographic, em.
      {"\u00a01.5\u3000", 1.5},
      {"\u20031.25\u2029\n", 1.25},
      {"1.5\u200b", 1.0},  // a zero-width space is no white space
      {std::string(70 * 1024, ' ') + "1.5", 1.0},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    auto fx = testing::make_shell_app(dir.path());
    if (c.content) testing::write_file(*zoom_file_path(*fx.app), *c.content);
    EXPECT_EQ(load_zoom_level(*fx.app), c.level) << c.content.value_or("<none>");
  }
}

TEST(RestoreZoom, StoresTheLevelAndSetsTheMainWebView) {
  testing::TempDir dir;
  auto fx = testing::make_shell_app(dir.path());
  (void)fx.app->build_window(testing::window_named("main"));
  testing::write_file(*zoom_file_path(*fx.app), "1.2000000000000002");
  restore_zoom(*fx.app);
  EXPECT_EQ(current_zoom(*fx.app), 1.2000000000000002);
  EXPECT_EQ(fx.backend->window("main")->calls(),
            std::vector<std::string>{"set_zoom:1.2000000000000002"});
  EXPECT_EQ(testing::read_file(*zoom_file_path(*fx.app)), "1.2000000000000002");
}

TEST(RestoreZoom, WithoutMainWindowOrStateOnlyDoesWhatItCan) {
  {
    SCOPED_TRACE("no main window: the state still takes the level");
    testing::TempDir dir;
    auto fx = testing::make_shell_app(dir.path());
    (void)fx.app->build_window(testing::window_named("splash"));
    testing::write_file(*zoom_file_path(*fx.app), "1.5");
    restore_zoom(*fx.app);
    EXPECT_EQ(current_zoom(*fx.app), 1.5);
    EXPECT_TRUE(fx.backend->window("splash")->calls().empty());
  }
  {
    SCOPED_TRACE("no zoom state: the main web view still takes the level");
    testing::TempDir dir;
    platform::AppContext context;
    context.config.identifier = testing::TEST_IDENTIFIER;
    auto fx = platform::fake::make_fake_app(dir.path(), std::move(context));
    (void)fx.app->build_window(testing::window_named("main"));
    testing::write_file(*zoom_file_path(*fx.app), "1.5");
    restore_zoom(*fx.app);
    EXPECT_EQ(fx.backend->window("main")->calls(), std::vector<std::string>{"set_zoom:1.5"});
  }
  {
    SCOPED_TRACE("no data directory: the main web view gets the standard level");
    testing::TempDir dir;
    auto fx = platform::fake::make_fake_app(dir.path());
    (void)fx.app->build_window(testing::window_named("main"));
    restore_zoom(*fx.app);
    EXPECT_EQ(fx.backend->window("main")->calls(), std::vector<std::string>{"set_zoom:1"});
  }
}

}  // namespace
}  // namespace shell
