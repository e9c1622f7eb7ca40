/*
 * Tests window bookkeeping in platform::App through the fake backend. One test checks that closing
 * or destroying the last window ends the app with exit code 0 unless the configuration keeps it
 * running. The other blocks one window build inside the backend's creation hook to show that a
 * label is reserved from the start of a build, that a second build with the same label is refused
 * meanwhile, and that the label is freed once the window is destroyed.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "platform/core/app.hpp"
#include "platform/fake/fake_backend.hpp"

namespace platform {
namespace {

WindowOptions window(const char* label) {
  WindowOptions options;
  options.label = label;
  return options;
}

// exit_code is nullopt when the backend must not have been asked to exit.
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
    AppConfig config;
    config.exit_when_last_window_closes = !c.keep_running;
    // Each case gets its own fake app, so exit requests from one case cannot leak into the next.
    auto fx = fake::make_fake_app("/data-root", {}, std::move(config));
    auto splash = fx.app->build_window(window("splash"));
    auto main = fx.app->build_window(window("main"));
    ASSERT_TRUE(splash && main);
    // Closing splash leaves main, so the app must not exit yet in any case.
    ASSERT_TRUE(splash->close());
    if (c.destroy_both) {
      ASSERT_TRUE(main->destroy());
    }
    EXPECT_EQ(fx.backend->exit_code(), c.exit_code);
  }
}

TEST(AppWindows, OfTwoOverlappingBuildsWithOneLabelTheSecondIsRefused) {
  for (const char* label : {"shortcuts", "any-label"}) {
    SCOPED_TRACE(label);
    auto fx = fake::make_fake_app("/data-root");
    // building tells the main thread the first build has reached the backend, and release lets
    // that build finish.
    std::promise<void> building, release;
    auto released = release.get_future().share();
    // The shared future is copied into the hook so the hook can wait on it; only the first build
    // passes through this hook.
    fx.backend->on_create_window([&, released](const std::string&) {
      building.set_value();
      released.wait();
    });
    std::optional<Result<Window>> first;
    std::thread first_caller([&] { first = fx.app->build_window(window(label)); });
    building.get_future().wait();
    // Clearing the hook keeps a later creation from calling set_value on building a second time,
    // which would throw.
    fx.backend->on_create_window({});

    // The first build is still inside creation, so the label must already be taken while the
    // window does not yet fully exist.
    auto second = fx.app->build_window(window(label));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message,
              std::string("a window with label `") + label + "` already exists");
    release.set_value();
    first_caller.join();
    ASSERT_TRUE(first && *first);
    // Only the first build reached the backend.
    EXPECT_EQ(fx.backend->windows().size(), 1u);
    ASSERT_TRUE(fx.app->get_window(label));

    // Once it is gone the label is free again.
    ASSERT_TRUE(fx.app->get_window(label)->destroy());
    EXPECT_FALSE(fx.app->get_window(label));
    EXPECT_TRUE(fx.app->build_window(window(label)));
  }
}

}  // namespace
}  // namespace platform
