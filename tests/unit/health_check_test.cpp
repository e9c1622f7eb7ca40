#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "network/health_check.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

constexpr char URL[] = "https://app.quorvanta.example";

// For example, 503 gives {true, 503} and 499 gives {false, 499}.
std::optional<ServerStatus> status(std::uint16_t code) { return ServerStatus{code >= 500, code}; }

struct Case {
  std::vector<std::optional<ServerStatus>> responses;  // one per request
  std::vector<std::string> lines;
  std::string event;
};

// Lets gtest name a failing parameter by its request count and expected event.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.responses.size() << " requests, " << c.event;
}

// One health check in virtual time, the requests answered from a script.
class HealthCheck : public ::testing::TestWithParam<Case> {
 protected:
  platform::fake::FakeRuntime& runtime() { return fx.backend->fake_runtime(); }

  // Each request takes the next scripted response in order and records the virtual time, so the
  // second request of a re-check reads "5000ms " followed by the URL.
  void start(std::deque<std::optional<ServerStatus>> responses) {
    script = std::move(responses);
    runtime().spawn(run_health_check(*fx.app, URL, [this](const std::string& url) {
      requests.push_back(std::to_string(runtime().elapsed() / 1ms) + "ms " + url);
      auto next = script.front();
      script.pop_front();
      return next;
    }));
  }

  std::vector<std::string> event_names() {
    std::vector<std::string> names;
    for (const auto& e : fx.backend->page_events()) {
      // Every event the check sends has a null payload.
      EXPECT_TRUE(e.payload.is_null());
      names.push_back(e.name);
    }
    return names;
  }

  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path());
  std::deque<std::optional<ServerStatus>> script;
  std::vector<std::string> requests;
};

TEST_P(HealthCheck, EndsWithExactlyOneEvent) {
  const Case& c = GetParam();
  ::testing::internal::CaptureStderr();
  start({c.responses.begin(), c.responses.end()});
  // Sixty seconds is well past the five-second wait, so every scripted path has finished.
  runtime().advance(60s);
  const std::string printed = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(requests.size(), c.responses.size());
  if (requests.size() == 2) {
    EXPECT_EQ(requests[1], "5000ms https://app.quorvanta.example");
  }
  EXPECT_EQ(testing::lines_of(printed), c.lines);
  EXPECT_EQ(event_names(), std::vector<std::string>{c.event});
  // The check's task has ended rather than staying parked.
  EXPECT_EQ(runtime().live_tasks(), 0u);
}

const std::string FIRST_503 =
    "[vq-desktop] HTTP health check: server error 503 from https://app.quorvanta.example — "
    "confirming before surfacing";

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HealthCheck,
    ::testing::Values(
        Case{{std::nullopt}, {}, "vq://server-ok"},  //
        Case{{status(200)}, {}, "vq://server-ok"},   //
        Case{{status(404)}, {}, "vq://server-ok"},   //
        Case{{status(401)}, {}, "vq://server-ok"},   //
        Case{{status(499)}, {}, "vq://server-ok"},   //
        Case{{status(503), status(503)},
             {FIRST_503, "[vq-desktop] HTTP health check: server error 503 confirmed on re-check"},
             "vq://server-error"},
        Case{{status(500), status(502)},
             {"[vq-desktop] HTTP health check: server error 500 from "
              "https://app.quorvanta.example — confirming before surfacing",
              "[vq-desktop] HTTP health check: server error 502 confirmed on re-check"},
             "vq://server-error"},
        Case{{status(503), status(200)}, {FIRST_503}, "vq://server-ok"},
        Case{{status(503), status(499)}, {FIRST_503}, "vq://server-ok"},
        Case{{status(503), std::nullopt}, {FIRST_503}, "vq://server-ok"}));

TEST_F(HealthCheck, WaitsFiveSecondsBeforeTheConfirmingRequestAndTellsNobodyMeanwhile) {
  ::testing::internal::CaptureStderr();
  start({status(503), status(503)});
  // One nanosecond short of five seconds, only the first request has gone out and the first error
  // has sent no event.
  runtime().advance(5s - 1ns);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(fx.backend->page_events().empty());
  // The last nanosecond brings the confirming request and the single event; the captured stderr is
  // discarded.
  runtime().advance(1ns);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(event_names(), std::vector<std::string>{"vq://server-error"});
}

}  // namespace
}  // namespace shell
