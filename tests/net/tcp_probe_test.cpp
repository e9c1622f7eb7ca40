/*
 * Tests `probe_tcp` and `tcp_connects_within` against loopback ports for both address families.
 * Listening ports give ONLINE, closed ports give OFFLINE, and ports that never answer give OFFLINE
 * once the timeout runs out. Each run captures the stderr line the probe prints and times how long
 * it took. The tests use `Listener`, `SilentListener` and `closed_port` to set up each port state.
 * Name targets and malformed targets are checked separately.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "network/tcp_probe.hpp"
#include "tests/common/loopback.hpp"
#include "tests/common/time_scale.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;
using test_common::closed_port;
using test_common::Listener;
using test_common::loopback_target;
using test_common::scaled;
using test_common::SilentListener;
using Clock = std::chrono::steady_clock;

struct Timed {
  bool online;
  std::string printed;
  Clock::duration took;
};

// Captures stderr only around the probe call, so `printed` holds just the probe's own line.
Timed timed_probe(const std::string& target) {
  ::testing::internal::CaptureStderr();
  const auto start = Clock::now();
  const bool online = probe_tcp(target);
  const auto took = Clock::now() - start;
  return {online, ::testing::internal::GetCapturedStderr(), took};
}

// Gives each instance of the parameterised tests a readable name, such as "IPv6", instead of the
// number of its address family.
std::string family_name(const ::testing::TestParamInfo<int>& info) {
  return info.param == AF_INET6 ? "IPv6" : "IPv4";
}

class TcpProbe : public ::testing::TestWithParam<int> {};

TEST_P(TcpProbe, AListeningPortIsOnlineAndSeesNoBytes) {
  Listener listener(GetParam(), 8);
  const std::string target = loopback_target(GetParam(), listener.port);
  const auto probe = timed_probe(target);
  EXPECT_TRUE(probe.online);
  EXPECT_EQ(probe.printed, "[vq-desktop] Network probe to " + target + ": ONLINE\n");
  EXPECT_LT(probe.took, scaled(1s));

  // The probe's connection is closed already, with nothing sent on it.
  auto connection = listener.accept_waiting();
  ASSERT_GE(connection.get(), 0);
  pollfd readable{connection.get(), POLLIN, 0};
  // Waits up to two seconds for the accepted socket to become readable; end of file also counts as
  // readable.
  ASSERT_EQ(::poll(&readable, 1, 2000), 1);
  char byte;
  // A read of 0 bytes means the peer closed without sending anything.
  EXPECT_EQ(::read(connection.get(), &byte, 1), 0);
  // A second accepted connection would mean the probe connected more than once.
  EXPECT_LT(listener.accept_waiting().get(), 0) << "one connection only";
}

TEST_P(TcpProbe, AClosedPortIsOfflineAtOnce) {
  const std::string target = loopback_target(GetParam(), closed_port(GetParam()));
  const auto probe = timed_probe(target);
  EXPECT_FALSE(probe.online);
  EXPECT_EQ(probe.printed, "[vq-desktop] Network probe to " + target + ": OFFLINE\n");
  EXPECT_LT(probe.took, scaled(1s));
}

TEST_P(TcpProbe, SlowAHostThatNeverAnswersIsOfflineAfterThreeSeconds) {
  SilentListener silent(GetParam());
  const std::string target = loopback_target(GetParam(), silent.listener.port);
  const auto probe = timed_probe(target);
  EXPECT_FALSE(probe.online);
  EXPECT_EQ(probe.printed, "[vq-desktop] Network probe to " + target + ": OFFLINE\n");
  // The lower bound shows that the probe waited out its whole timeout rather than failing early.
  EXPECT_GE(probe.took, PROBE_TIMEOUT);
  EXPECT_LT(probe.took, PROBE_TIMEOUT + scaled(1s));
}

INSTANTIATE_TEST_SUITE_P(Loopback, TcpProbe, ::testing::Values(AF_INET, AF_INET6), family_name);

TEST(TcpProbeTarget, ANameIsResolved) {
  Listener listener(AF_INET, 8);
  EXPECT_TRUE(tcp_connects_within("localhost:" + std::to_string(listener.port), PROBE_TIMEOUT));
}

TEST(TcpProbeTarget, ABadTargetFailsAtOnce) {
  // These cover a port out of range, a negative port, an empty port, a non-numeric port and a
  // missing port, for both IPv4 and bracketed IPv6, plus an empty target.
  for (const char* target : {"127.0.0.1:65536", "127.0.0.1:-1", "127.0.0.1:", "127.0.0.1:8x",
                             "127.0.0.1", "[::1]", ""}) {
    const auto start = Clock::now();
    EXPECT_FALSE(tcp_connects_within(target, PROBE_TIMEOUT)) << target;
    EXPECT_LT(Clock::now() - start, scaled(1s)) << target;
  }
}

}  // namespace
}  // namespace shell
