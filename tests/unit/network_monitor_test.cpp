#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "network/connectivity_monitor.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

std::string seconds_text(platform::Duration elapsed) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
         "ms";
}

// The monitor in virtual time, with scripted probe results. Every step and
// event lands in `trace` with its time.
class NetworkMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* event : {NETWORK_ONLINE_EVENT, NETWORK_OFFLINE_EVENT})
      (void)fx.app->listen(event, [this](const platform::Event& e) {
        const bool stored = fx.app->try_state<NetworkState>()->online.load();
        note(e.name + " state=" + (stored ? "true" : "false"));
      });
  }

  platform::fake::FakeRuntime& runtime() { return fx.backend->fake_runtime(); }
  void note(const std::string& what) {
    trace.push_back(seconds_text(runtime().elapsed()) + " " + what);
  }

  NetworkMonitorSteps steps() {
    return {[this](std::string target) -> platform::Task<bool> {
              note("probe " + target);
              if (probe_takes > platform::Duration::zero())
                co_await runtime().sleep_for(probe_takes);
              const bool online = results.empty() || results.front();
              if (!results.empty()) results.pop_front();
              co_return online;
            },
            [this](platform::App&, std::string url) -> platform::Task<> {
              note("health check " + url);
              if (check_takes > platform::Duration::zero()) {
                co_await runtime().sleep_for(check_takes);
                note("health check done");
              }
            }};
  }

  void start(std::deque<bool> probe_results) {
    results = std::move(probe_results);
    start_network_monitor(fx.app, "https://app.quorvanta.example", steps());
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  std::deque<bool> results;
  platform::Duration probe_takes{};
  platform::Duration check_takes{};
  std::vector<std::string> trace;
};

TEST_F(NetworkMonitor, ProbesAtTheTwoPacesAndRunsHealthChecksByTheCounter) {
  // Counters: first (0), 1, 2 offline, 3 after offline, 4, 5, 6, 7, 8.
  start({true, true, false, true, true, true, true, true, true});
  runtime().advance(109s);
  const std::string online = "vq://network-online state=true";
  const std::string offline = "vq://network-offline state=false";
  const std::string probe = "probe app.quorvanta.example:443";
  const std::string check = "health check https://app.quorvanta.example";
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "0ms " + probe,      "0ms " + online,      "0ms " + check,
                       "15000ms " + probe,  "15000ms " + online,   //
                       "30000ms " + probe,  "30000ms " + offline,  //
                       "34000ms " + probe,  "34000ms " + online,  "34000ms " + check,
                       "49000ms " + probe,  "49000ms " + online,  "49000ms " + check,
                       "64000ms " + probe,  "64000ms " + online,  //
                       "79000ms " + probe,  "79000ms " + online,  //
                       "94000ms " + probe,  "94000ms " + online,  //
                       "109000ms " + probe, "109000ms " + online, "109000ms " + check,
                   }));
  EXPECT_EQ(fx.backend->page_events_named(NETWORK_ONLINE_EVENT).size(), 8u);
  EXPECT_EQ(fx.backend->page_events_named(NETWORK_OFFLINE_EVENT).size(), 1u);
  for (const auto& event : fx.backend->page_events()) EXPECT_TRUE(event.payload.is_null());
}

TEST_F(NetworkMonitor, AFailedFirstProbeRunsNoHealthCheckAndRetriesEveryFourSeconds) {
  start({false, false, false, true});
  runtime().run_until_idle();
  EXPECT_FALSE(fx.app->try_state<NetworkState>()->online.load());
  runtime().advance(12s);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "0ms probe app.quorvanta.example:443",
                       "0ms vq://network-offline state=false",
                       "4000ms probe app.quorvanta.example:443",
                       "4000ms vq://network-offline state=false",
                       "8000ms probe app.quorvanta.example:443",
                       "8000ms vq://network-offline state=false",
                       "12000ms probe app.quorvanta.example:443",
                       "12000ms vq://network-online state=true",
                       "12000ms health check https://app.quorvanta.example",
                   }));
}

TEST_F(NetworkMonitor, WithTheHostReachableHealthChecksRunAtProbesOneFiveNineAndThirteen) {
  start({});
  runtime().advance(12 * 15s);
  std::vector<std::string> checks;
  for (const auto& line : trace)
    if (line.ends_with("health check https://app.quorvanta.example")) checks.push_back(line);
  EXPECT_EQ(checks, (std::vector<std::string>{
                        "0ms health check https://app.quorvanta.example",
                        "60000ms health check https://app.quorvanta.example",
                        "120000ms health check https://app.quorvanta.example",
                        "180000ms health check https://app.quorvanta.example",
                    }));
}

TEST_F(NetworkMonitor, NoProbeOrEventWhileAHealthCheckRuns) {
  check_takes = 29s;
  start({});
  runtime().advance(44s - 1ns);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "0ms probe app.quorvanta.example:443",
                       "0ms vq://network-online state=true",
                       "0ms health check https://app.quorvanta.example",
                       "29000ms health check done",
                   }));
  runtime().advance(1ns);
  EXPECT_EQ(trace.back(), "44000ms vq://network-online state=true");
}

TEST_F(NetworkMonitor, ThePauseRunsFromTheEndOfTheProbe) {
  probe_takes = 3s;  // a probe that ran into its deadline
  start({false, false, false});
  runtime().advance(20s);
  std::vector<std::string> probes;
  for (const auto& line : trace)
    if (line.find("probe") != std::string::npos) probes.push_back(line);
  EXPECT_EQ(probes, (std::vector<std::string>{
                        "0ms probe app.quorvanta.example:443",
                        "7000ms probe app.quorvanta.example:443",
                        "14000ms probe app.quorvanta.example:443",
                    }));
}

TEST(ProbeTarget, IsTheHostAndTheExplicitOrDefaultPort) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://app.quorvanta.example", "app.quorvanta.example:443"},
      {"https://app.quorvanta.example:8443/en", "app.quorvanta.example:8443"},
      {"https://app.quorvanta.example:443", "app.quorvanta.example:443"},
      {"http://localhost:5173", "localhost:5173"},
      {"http://app.quorvanta.example", "app.quorvanta.example:80"},
      {"ws://h.example", "h.example:80"},
      {"wss://h.example", "h.example:443"},
      {"ftp://h.example", "h.example:21"},
      {"https://127.0.0.1", "127.0.0.1:443"},
      {"http://[::1]:8080/", "[::1]:8080"},
      {"HTTPS://APP.Quorvanta.Example", "app.quorvanta.example:443"},
      {"foo://h.example:81/", "h.example:81"},
      {"foo://h.example/", std::nullopt},
      {"mailto:someone@quorvanta.example", std::nullopt},
      {"file:///tmp", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, target] : cases) EXPECT_EQ(probe_target(url), target) << url;
}

TEST_F(NetworkMonitor, UsesTheUrlsOwnPort) {
  results = {true};
  start_network_monitor(fx.app, "http://127.0.0.1:5173", steps());
  runtime().run_until_idle();
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[0], "0ms probe 127.0.0.1:5173");
  EXPECT_EQ(trace[2], "0ms health check http://127.0.0.1:5173");
}

TEST_F(NetworkMonitor, AUrlWithoutHostOrPortStartsNothing) {
  for (const char* url : {"mailto:someone@quorvanta.example", "foo://h.example/", "::"}) {
    start_network_monitor(fx.app, url, steps());
    runtime().advance(60s);
    EXPECT_EQ(runtime().live_tasks(), 0u) << url;
  }
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(fx.backend->page_events().empty());
  EXPECT_TRUE(fx.app->try_state<NetworkState>()->online.load());
}

TEST(PublishNetworkState, StoresThenEmitsAndStillEmitsWithoutTheState) {
  testing::TempDir dir;
  auto bare = platform::fake::make_fake_app(dir.path());
  publish_network_state(*bare.app, false);
  publish_network_state(*bare.app, true);
  auto events = bare.backend->page_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "vq://network-offline");
  EXPECT_EQ(events[1].name, "vq://network-online");
}

class NetworkOnlineListener : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowOptions options;
    options.label = "main";
    ASSERT_TRUE(fx.app->build_window(options));
    listen_network_online(*fx.app, page_loaded);
  }
  std::vector<std::string> main_evals() {
    return fx.backend->window("main")->calls_starting("eval:");
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  PageLoadedFlag page_loaded = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(NetworkOnlineListener, ReloadsAMainPageThatNeverLoadedOnEveryOnlineProbe) {
  publish_network_state(*fx.app, true);
  publish_network_state(*fx.app, false);
  publish_network_state(*fx.app, true);
  EXPECT_EQ(main_evals(), (std::vector<std::string>{"eval:window.location.reload()",
                                                    "eval:window.location.reload()"}));
}

TEST_F(NetworkOnlineListener, LeavesAnArrivedDocumentThatIsStillLoadingAlone) {
  struct Case {
    platform::PageLoadState state;
    bool reloads;
  };
  const Case cases[] = {
      {{.committed = false, .failed = false}, true},  // nothing has arrived yet
      {{.committed = true, .failed = false}, false},  // arrived, an image still on its way
      {{.committed = false, .failed = true}, true},   // the error page stands in for it
      {{.committed = true, .failed = true}, true},    // arrived, then the load failed
      // Arrived, and its last resources failed while the server was away:
      // it finished offline and never counted as loaded.
      {{.committed = true, .failed = false, .finished = true}, true},
      {{.committed = false, .failed = true, .finished = true}, true},
  };
  for (const auto& c : cases) {
    fx.backend->window("main")->set_page_load_state(c.state);
    const auto before = main_evals().size();
    publish_network_state(*fx.app, true);
    EXPECT_EQ(main_evals().size() - before, c.reloads ? 1u : 0u)
        << "committed " << c.state.committed << ", failed " << c.state.failed << ", finished "
        << c.state.finished;
  }
  // A state it cannot read counts as not loaded.
  fx.backend->window("main")->set_page_load_state({.committed = true});
  fx.backend->window("main")->fail("page_load_state");
  const auto before = main_evals().size();
  publish_network_state(*fx.app, true);
  EXPECT_EQ(main_evals().size() - before, 1u);
}

TEST_F(NetworkOnlineListener, ReloadsAPageThatCannotRunScriptsNatively) {
  fx.backend->window("main")->set_page_answers(false);
  publish_network_state(*fx.app, true);
  EXPECT_EQ(fx.backend->window("main")->calls_starting("navigate:"),
            std::vector<std::string>{"navigate:reload"});
}

TEST_F(NetworkOnlineListener, DoesNothingOnceAPageHasLoaded) {
  page_loaded->store(true);
  publish_network_state(*fx.app, true);
  EXPECT_TRUE(main_evals().empty());
}

}  // namespace
}  // namespace shell
