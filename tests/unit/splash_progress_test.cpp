/*
 * Runs `run_splash_progress` in virtual time and checks which progress records reach the splash,
 * and when. A native listener records each emission with its elapsed time. It can also pass extra
 * time inside the emission to simulate a slow send. The tests cover the fixed early schedule, the
 * 20 s repeat of the waiting record, and the two ways the task ends: page loaded, or splash window
 * closed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "splash_progress/splash_progress.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

// The progress task in virtual time; every record it sends is noted with its
// time by a native listener.
class SplashProgressTask : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowOptions options;
    options.label = "splash";
    // The task ends once the splash window is gone, so the window is built before the task is
    // spawned.
    ASSERT_TRUE(fx.app->build_window(options));
    (void)fx.app->listen(SPLASH_PROGRESS_EVENT, [this](const platform::Event& e) {
      // Each entry is the elapsed virtual time in milliseconds, then the payload as JSON text,
      // matching the constants below.
      sent.push_back(std::to_string(runtime().elapsed() / 1ms) + "ms " + e.payload.dump());
      // Looks up the record's stage. If it has a pause, time passes while the listener is still
      // running.
      if (auto pause = pause_in_listener.find(e.payload.value("stage", ""));
          pause != pause_in_listener.end())
        runtime().pass_time(pause->second);
    });
    runtime().spawn(run_splash_progress(fx.app, page_loaded));
  }
  platform::fake::FakeRuntime& runtime() { return fx.backend->fake_runtime(); }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  // Shared with the task; setting it to true makes the task end at its next check.
  PageLoadedFlag page_loaded = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::string> sent;
  // An emission that takes this long, by stage.
  std::map<std::string, platform::Duration> pause_in_listener;
};

const std::string CONNECTING = R"({"message":"Connecting…","stage":"connecting"})";
const std::string LOADING = R"({"message":"Still loading…","stage":"loading"})";
const std::string SLOW = R"({"message":"Slow response — hang tight.","stage":"slow"})";
const std::string WAITING = R"({"message":"Waiting for connection…","stage":"waiting_offline"})";

TEST_F(SplashProgressTask, WalksTheScheduleThenRepeatsEveryTwentySeconds) {
  // The first four records are at fixed offsets: 0.4, 3, 6 and 10 s. The waiting record then
  // repeats every 20 s, at 30, 50 and 70 s, and the task is still alive at 75 s.
  runtime().advance(75s);
  EXPECT_EQ(sent,
            (std::vector<std::string>{"400ms " + CONNECTING, "3000ms " + LOADING, "6000ms " + SLOW,
                                      "10000ms " + WAITING, "30000ms " + WAITING,
                                      "50000ms " + WAITING, "70000ms " + WAITING}));
  EXPECT_EQ(fx.backend->page_events_named(SPLASH_PROGRESS_EVENT).size(), 7u);
  EXPECT_EQ(runtime().live_tasks(), 1u);
}

TEST_F(SplashProgressTask, KeepsTheScheduleAbsoluteAndTheRepeatRelative) {
  // "connecting" ends at 2.4 s, but "loading" still comes at 3 s, so the early schedule counts
  // from the start. Waiting at 10 s ends at 11 s, so the next one comes at 31 s; it ends at 32 s,
  // giving 52 s. Each repeat counts from the end of the previous send.
  pause_in_listener = {{"connecting", 2s}, {"waiting_offline", 1s}};
  runtime().advance(52s);
  EXPECT_EQ(sent, (std::vector<std::string>{"400ms " + CONNECTING, "3000ms " + LOADING,
                                            "6000ms " + SLOW, "10000ms " + WAITING,
                                            "31000ms " + WAITING, "52000ms " + WAITING}));
}

TEST_F(SplashProgressTask, EndsAtTheFirstStopTestAfterThePageLoaded) {
  runtime().advance(2s);
  // Set between the 0.4 s and 3 s records, so the 3 s record is never sent.
  page_loaded->store(true);
  runtime().advance(1s);
  EXPECT_EQ(sent, std::vector<std::string>{"400ms " + CONNECTING});
  EXPECT_EQ(runtime().live_tasks(), 0u);
}

TEST_F(SplashProgressTask, EndsWhenTheSplashIsGone) {
  runtime().advance(8s);
  // Closed after the 6 s record; at 10 s the task finds no splash and ends without sending.
  ASSERT_TRUE(fx.app->get_window("splash")->close());
  runtime().advance(2s);
  EXPECT_EQ(sent, (std::vector<std::string>{"400ms " + CONNECTING, "3000ms " + LOADING,
                                            "6000ms " + SLOW}));
  EXPECT_EQ(runtime().live_tasks(), 0u);
}

TEST_F(SplashProgressTask, StopsDuringTheRepeatsToo) {
  // By 35 s five records went out: 0.4, 3, 6, 10 and 30 s. No more follow once the page is loaded.
  runtime().advance(35s);
  page_loaded->store(true);
  runtime().advance(60s);
  EXPECT_EQ(sent.size(), 5u);
  EXPECT_EQ(runtime().live_tasks(), 0u);
}

}  // namespace
}  // namespace shell
