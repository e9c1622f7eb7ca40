/*
 * Tests `run_stuck_window_failsafe` in virtual time, with hidden splash and main windows and a
 * saved last-session file. At 20 s, if the page has not loaded and the app is online, tier 1 shows
 * and focuses main. It also deletes the session file and sends main to the sign-in URL. At 40 s,
 * if online, tier 2 sends an error record to the splash. When offline, each tier only logs that it
 * was skipped. A page load before a tier ends the task silently.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/log.hpp"
#include "splash_progress/splash_progress.hpp"
#include "test_support.hpp"
#include "windows/page_load.hpp"
#include "windows/stuck_window_failsafe.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

constexpr char SIGN_IN[] = "https://app.quorvanta.example/en/sign-in";
// How the fake main window records the script that moves its page to `SIGN_IN`.
const std::string RESET_SCRIPT =
    "eval:window.location.replace('https://app.quorvanta.example/en/sign-in')";
const std::string TIER_1_ONLINE =
    "[vq-desktop] Stuck-window failsafe tier 1: clearing session file + reloading main to default "
    "URL";
const std::string TIER_1_OFFLINE =
    "[vq-desktop] Stuck-window failsafe tier 1 skipped — known offline; leaving splash's \"Waiting "
    "for connection…\" up";
const std::string TIER_2_ONLINE =
    "[vq-desktop] Stuck-window failsafe tier 2: page-load still hasn't fired; surfacing error on "
    "splash";
const std::string TIER_2_OFFLINE =
    "[vq-desktop] Stuck-window failsafe tier 2 skipped — still offline; leaving splash's own "
    "waiting message in place";
const std::string ERROR_RECORD =
    R"({"message":"Can’t reach the app. Check your connection, or click Retry to reset and reload.","stage":"error"})";

// The failsafe in virtual time, with both windows and a saved last session.
class StuckWindowFailsafe : public ::testing::Test {
 protected:
  // Both windows start hidden, so the `show` call from tier 1 is visible in the call list.
  void SetUp() override {
    for (const char* label : {"splash", "main"}) {
      platform::WindowOptions options;
      options.label = label;
      options.visible = false;
      ASSERT_TRUE(fx.app->build_window(options));
    }
    // Tier 1 deletes this file when online; its presence afterwards shows that tier 1 was skipped.
    testing::write_file(session_file(), "https://app.quorvanta.example/en/invoices/42");
  }

  platform::fake::FakeRuntime& runtime() { return fx.backend->fake_runtime(); }
  std::filesystem::path data_dir() const { return dir.path() / testing::TEST_IDENTIFIER; }
  std::filesystem::path session_file() const { return data_dir() / "last-session.txt"; }
  // Only lines written inside `with_log` reach this file, because the log's app slot is filled in
  // the child process.
  std::string log() const { return testing::read_file(data_dir() / "vq-desktop.log"); }
  std::vector<std::string> main_calls() const { return fx.backend->window("main")->calls(); }
  // The failsafe reads this flag when each tier is due, so changing it between tiers gives each
  // tier its own outcome.
  void set_online(bool online) { fx.app->try_state<NetworkState>()->online.store(online); }

  void start(std::string sign_in = SIGN_IN) {
    runtime().spawn(run_stuck_window_failsafe(fx.app, sign_in, page_loaded));
  }

  std::vector<std::string> splash_records() const {
    std::vector<std::string> records;
    for (const auto& e : fx.backend->page_events_named(SPLASH_PROGRESS_EVENT))
      records.push_back(e.payload.dump());
    return records;
  }

  // Runs `scenario` in a child process whose log slot is this app. Any failed expectation inside
  // makes the child exit with 1.
  template <class Scenario>
  void with_log(Scenario scenario) {
    testing::with_app_log(fx.app, scenario);
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  PageLoadedFlag page_loaded = std::make_shared<std::atomic<bool>>(false);
};

// One online/offline combination: the state at each tier and the log lines expected from it.
struct Tiers {
  bool online_at_20s;
  bool online_at_40s;
  std::vector<std::string> log;
};

// Lets gtest describe the parameter in failure messages instead of dumping raw bytes.
void PrintTo(const Tiers& t, std::ostream* os) {
  *os << (t.online_at_20s ? "online" : "offline") << " at 20 s, "
      << (t.online_at_40s ? "online" : "offline") << " at 40 s";
}

class FailsafeTiers : public StuckWindowFailsafe, public ::testing::WithParamInterface<Tiers> {};

TEST_P(FailsafeTiers, ActOnlyWhileOnline) {
  const Tiers& t = GetParam();
  with_log([&] {
    set_online(t.online_at_20s);
    start();
    runtime().advance(20s);
    if (t.online_at_20s) {
      // Order matters: show, then focus, then the reset script.
      EXPECT_EQ(main_calls(), (std::vector<std::string>{"show", "set_focus", RESET_SCRIPT}));
      EXPECT_FALSE(std::filesystem::exists(session_file()));
    } else {
      EXPECT_TRUE(main_calls().empty());
      EXPECT_TRUE(std::filesystem::exists(session_file()));
    }
    // The splash stays up and the swap is left to the page-load hook.
    EXPECT_TRUE(fx.app->get_window("splash"));
    // The failsafe never sets the flag; the swap of splash for main belongs to the page-load hook.
    EXPECT_FALSE(page_loaded->load());

    set_online(t.online_at_40s);
    // Stops 1 ns short of 40 s, so tier 2 must not have fired yet. The next 1 ns shows it fires
    // exactly at 40 s and ends the task.
    runtime().advance(20s - 1ns);
    EXPECT_TRUE(splash_records().empty());
    runtime().advance(1ns);
    EXPECT_EQ(splash_records(), t.online_at_40s ? std::vector<std::string>{ERROR_RECORD}
                                                : std::vector<std::string>{});
    EXPECT_EQ(runtime().live_tasks(), 0u);
  });
  // Read in the parent after the child has exited.
  EXPECT_EQ(testing::lines_of(log()), t.log);
}

// All four combinations. Each tier logs its online or offline line by the network state at its own
// time.
INSTANTIATE_TEST_SUITE_P(OnlineOffline, FailsafeTiers,
                         ::testing::Values(Tiers{true, true, {TIER_1_ONLINE, TIER_2_ONLINE}},
                                           Tiers{false, true, {TIER_1_OFFLINE, TIER_2_ONLINE}},
                                           Tiers{true, false, {TIER_1_ONLINE, TIER_2_OFFLINE}},
                                           Tiers{false, false, {TIER_1_OFFLINE, TIER_2_OFFLINE}}));

TEST_F(StuckWindowFailsafe, APageLoadedBeforeTwentySecondsEndsItSilently) {
  with_log([&] {
    start();
    // Loaded at 5 s, so at 20 s the task ends before tier 1: nothing is called or logged, and the
    // session file stays.
    runtime().advance(5s);
    page_loaded->store(true);
    runtime().advance(15s);
    EXPECT_EQ(runtime().live_tasks(), 0u);
    EXPECT_TRUE(main_calls().empty());
  });
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(std::filesystem::exists(session_file()));
}

TEST_F(StuckWindowFailsafe, ASignInPageLoadedAfterTheResetEndsItSilentlyAtFortySeconds) {
  with_log([&] {
    start();
    runtime().advance(25s);
    // At 25 s, after tier 1's reset, the sign-in page finishes loading. The hook closes the
    // splash, shows main, and sets the flag that ends the failsafe before tier 2.
    handle_main_page_load(fx.app, page_loaded, platform::PageLoadEvent::finished, SIGN_IN);
    EXPECT_FALSE(fx.app->get_window("splash"));
    EXPECT_TRUE(fx.backend->window("main")->visible());
    runtime().advance(15s);
    EXPECT_EQ(runtime().live_tasks(), 0u);
    EXPECT_TRUE(splash_records().empty());
  });
  std::vector<std::string> failsafe_lines;
  // The page-load hook also writes log lines, so only failsafe lines are compared.
  for (const auto& line : testing::lines_of(log()))
    if (line.find("Stuck-window failsafe") != std::string::npos) failsafe_lines.push_back(line);
  EXPECT_EQ(failsafe_lines, std::vector<std::string>{TIER_1_ONLINE});
}

TEST_F(StuckWindowFailsafe, EscapesSingleQuotesOfTheSignInUrlOnly) {
  // Only single quotes are escaped with a backslash; double quotes pass unchanged inside the
  // single-quoted script string.
  start(R"(https://app.quorvanta.example/it's/"sign-in"?a='b')");
  runtime().advance(20s);
  EXPECT_EQ(
      fx.backend->window("main")->calls_starting("eval:"),
      std::vector<std::string>{
          R"(eval:window.location.replace('https://app.quorvanta.example/it\'s/"sign-in"?a=\'b\''))"});
}

TEST_F(StuckWindowFailsafe, ResetsAMainPageThatCannotRunScriptsNatively) {
  // When the page cannot run scripts, tier 1 navigates main to the sign-in URL instead.
  fx.backend->window("main")->set_page_answers(false);
  start();
  runtime().advance(20s);
  EXPECT_EQ(main_calls(), (std::vector<std::string>{"show", "set_focus",
                                                    std::string("navigate:load:") + SIGN_IN}));
}

TEST_F(StuckWindowFailsafe, FailingWindowActionsAreIgnored) {
  auto main = fx.backend->window("main");
  // The failed calls are still recorded, and the reset and tier 2 go ahead anyway.
  main->fail("show");
  main->fail("set_focus");
  start();
  runtime().advance(40s);
  EXPECT_EQ(main_calls(), (std::vector<std::string>{"show", "set_focus", RESET_SCRIPT}));
  EXPECT_EQ(splash_records(), std::vector<std::string>{ERROR_RECORD});
}

TEST_F(StuckWindowFailsafe, WithoutAMainWindowTheFileIsStillDeleted) {
  // Without main there is nothing to reset, yet tier 1 still deletes the file and tier 2 still
  // sends its record.
  ASSERT_TRUE(fx.app->get_window("main")->destroy());
  start();
  runtime().advance(40s);
  EXPECT_FALSE(std::filesystem::exists(session_file()));
  EXPECT_EQ(splash_records(), std::vector<std::string>{ERROR_RECORD});
}

TEST_F(StuckWindowFailsafe, WithoutADataDirectoryOnlyTheDeletionIsSkipped) {
  // With no data root the session file cannot be located, so it survives; the window actions still
  // run.
  fx.backend->set_data_root(std::nullopt);
  start();
  runtime().advance(20s);
  EXPECT_TRUE(std::filesystem::exists(session_file()));
  EXPECT_EQ(main_calls(), (std::vector<std::string>{"show", "set_focus", RESET_SCRIPT}));
}

// An app with no NetworkState record, and no splash window. Both tiers act as if online: one reset
// script and one progress event.
TEST(StuckWindowFailsafeWithoutNetworkState, CountsAsOnline) {
  testing::TempDir dir;
  platform::AppContext context;
  context.config.identifier = testing::TEST_IDENTIFIER;
  auto fx = platform::fake::make_fake_app(dir.path(), context);
  platform::WindowOptions options;
  options.label = "main";
  ASSERT_TRUE(fx.app->build_window(options));
  auto flag = std::make_shared<std::atomic<bool>>(false);
  fx.backend->fake_runtime().spawn(run_stuck_window_failsafe(fx.app, SIGN_IN, flag));
  fx.backend->fake_runtime().advance(40s);
  EXPECT_EQ(fx.backend->window("main")->calls_starting("eval:").size(), 1u);
  EXPECT_EQ(fx.backend->page_events_named(SPLASH_PROGRESS_EVENT).size(), 1u);
}

}  // namespace
}  // namespace shell
