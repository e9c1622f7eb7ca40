/*
 * Tests `setup_app` on the fake backend: which windows it builds, how they are shown or stacked,
 * and the first lines it writes to the app log. Each run happens inside `EXPECT_EXIT`, in a child
 * process. There the child checks the result and the backend state and exits with 0 or 1. The
 * parent then reads the log file the child left in the data folder.
 */
#include <gtest/gtest.h>

#include "context/build_config.hpp"
#include "lib/setup.hpp"
#include "test_support.hpp"
#include "windows/first_page.hpp"

namespace shell {
namespace {

class Setup : public ::testing::Test {
 protected:
  // The app's data folder: the temporary root plus the test identifier, where the zoom file and
  // the log live.
  std::filesystem::path data() const { return dir.path() / testing::TEST_IDENTIFIER; }
  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
};

TEST_F(Setup, BuildsTheSplashThenTheHiddenMainWindowAndLogsInOrder) {
  // A saved zoom level the setup should apply to the main window as `set_zoom:1.5`.
  testing::write_file(data() / "zoom-level.txt", "1.5");
  // The checks run in a child because the log's app slot is filled once per process. Only the exit
  // code crosses back to the parent, so every condition is folded into `ok`.
  EXPECT_EXIT(
      {
        auto result = setup_app(*fx.app);
        auto windows = fx.backend->windows();
        bool ok =
            result && windows.size() == 2 && windows[0]->options().label == "splash" &&
            windows[0]->visible() && windows[1]->options().label == "main" &&
            windows[0]->calls_starting("stay_above:") ==
                std::vector<std::string>{"stay_above:main"} &&
            !windows[1]->visible() &&
            windows[1]->calls_starting("set_zoom:") == std::vector<std::string>{"set_zoom:1.5"} &&
            fx.backend->page_events_named("vq://theme-change").size() == 1;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Read in the parent after the child exits, from the file the child wrote.
  auto lines = testing::lines_of(testing::read_file(data() / "vq-desktop.log"));
  // Guards the `begin() + 4` slice below.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{
                "[vq-desktop] Initial URL resolved: " + sign_in_url(),
                "[vq-desktop] Shell starting up", "[vq-desktop] Splash window created",
                "[vq-desktop] Main window builder returned Ok — webview controller creation "
                "queued"}));
}

TEST_F(Setup, ADeepLinkStartWritesNoInitialUrlLine) {
  // With a pending deep-link path, the main window targets the web URL plus that path, and the
  // initial-URL line is not logged.
  fx.app->try_state<PendingDeepLink>()->path = "/en/invoices/9";
  EXPECT_EXIT(
      {
        bool ok = static_cast<bool>(setup_app(*fx.app)) &&
                  fx.backend->window("main")->options().content.target ==
                      std::string(build_config::QUORVANTA_WEB_URL) + "/en/invoices/9";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  auto lines = testing::lines_of(testing::read_file(data() / "vq-desktop.log"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "[vq-desktop] Shell starting up");
}

TEST_F(Setup, AMainWindowThatCannotBeBuiltEndsTheHookAfterTheSplash) {
  // Makes building the main window fail. The splash is already up, stays visible and is the only
  // window, and no background task is left running.
  fx.backend->fail_window("main");
  EXPECT_EXIT(
      {
        auto result = setup_app(*fx.app);
        bool ok = !result && result.error().message.find("main") != std::string::npos &&
                  fx.backend->windows().size() == 1 && fx.backend->window("splash")->visible() &&
                  fx.backend->fake_runtime().live_tasks() == 0;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace shell
