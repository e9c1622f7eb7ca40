#include <gtest/gtest.h>

#include "platform/app.hpp"
#include "platform/fake/fake_backend.hpp"

namespace platform {
namespace {

WindowOptions window(const char* label) {
  WindowOptions options;
  options.label = label;
  return options;
}

struct LastWindowCase {
  const char* name;
  bool keep_running;
  bool destroy_both;
  std::optional<int> exit_code;
};

TEST(AppWindows, TheLastWindowGoneEndsTheAppUnlessKeptRunning) {
  const LastWindowCase cases[] = {
      {"one of two windows closed", false, false, std::nullopt},
      {"both windows closed", false, true, 0},
      {"both closed, app kept running", true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppSpec spec;
    spec.exit_when_last_window_closes = !c.keep_running;
    auto fx = fake::make_fake_app("/data-root", {}, std::move(spec));
    auto splash = fx.app->build_window(window("splash"));
    auto main = fx.app->build_window(window("main"));
    ASSERT_TRUE(splash && main);
    ASSERT_TRUE(splash->close());
    if (c.destroy_both) {
      ASSERT_TRUE(main->destroy());
    }
    EXPECT_EQ(fx.backend->exit_code(), c.exit_code);
  }
}

}  // namespace
}  // namespace platform
