// Cases that need a network of their own: run by private_network.sh, which
// gives them loopback only, a resolver at 127.0.0.1:53 and a hosts file where
// "twoaddr.test" is ::1 and then 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "network/resolver_pool.hpp"
#include "network/tcp_probe.hpp"
#include "tests/common/loopback.hpp"
#include "tests/common/time_scale.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;
using test_common::Fd;
using test_common::Listener;
using test_common::scaled;
using test_common::SilentListener;
using Clock = std::chrono::steady_clock;

std::size_t thread_count() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                    std::filesystem::directory_iterator()));
}

class PrivateNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VQ_PRIVATE_NETWORK"))
      GTEST_SKIP() << "needs the namespaces of tests/net/private_network.sh";
  }
};

// "twoaddr.test" gives ::1 first, then 127.0.0.1, both on `port`.
void expect_two_addresses(std::uint16_t port) {
  const auto addresses = resolve_with_system("twoaddr.test", port);
  ASSERT_EQ(addresses.size(), 2u);
  ASSERT_EQ(addresses[0].family(), AF_INET6);
  ASSERT_EQ(addresses[1].family(), AF_INET);
}

TEST_F(PrivateNetwork, SlowAFirstAddressThatNeverAnswersUsesUpTheProbe) {
  SilentListener silent(AF_INET6);
  Listener working(AF_INET, 8, silent.listener.port);
  expect_two_addresses(working.port);
  const auto start = Clock::now();
  EXPECT_FALSE(tcp_connects_within("twoaddr.test:" + std::to_string(working.port), PROBE_TIMEOUT));
  EXPECT_GE(Clock::now() - start, PROBE_TIMEOUT);
  EXPECT_LT(working.accept_waiting().get(), 0) << "the second address was tried";
}

TEST_F(PrivateNetwork, ARefusedFirstAddressGoesOnToTheNext) {
  Listener working(AF_INET, 8);
  expect_two_addresses(working.port);
  // Nothing listens on [::1] at that port.
  const auto start = Clock::now();
  EXPECT_TRUE(tcp_connects_within("twoaddr.test:" + std::to_string(working.port), PROBE_TIMEOUT));
  EXPECT_LT(Clock::now() - start, scaled(1s));
  EXPECT_GE(working.accept_waiting().get(), 0);
}

// A DNS server that takes every query and never answers. Its cases leave the
// process's resolver threads stuck, so they come last (ctest runs each case in
// a process of its own).
class SilentResolver : public PrivateNetwork {
 protected:
  void SetUp() override {
    PrivateNetwork::SetUp();
    if (IsSkipped()) return;
    dns = Fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(dns.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  Fd dns;
};

TEST_F(SilentResolver, SlowEachProbeIsOfflineAtItsDeadline) {
  for (int i = 0; i < 2; ++i) {
    ::testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_FALSE(probe_tcp("app.quorvanta.test:443"));
    const auto took = Clock::now() - start;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[vq-desktop] Network probe to app.quorvanta.test:443: OFFLINE\n");
    EXPECT_GE(took, PROBE_TIMEOUT);
    EXPECT_LT(took, PROBE_TIMEOUT + scaled(1s));
  }
}

TEST_F(SilentResolver, AbandonedLookupsLeaveABoundedNumberOfThreadsOverAHundredProbes) {
  const std::size_t before = thread_count();
  for (int i = 0; i < 100; ++i) {
    const auto start = Clock::now();
    EXPECT_FALSE(tcp_connects_within("host-" + std::to_string(i) + ".quorvanta.test:443", 30ms));
    EXPECT_LT(Clock::now() - start, scaled(1s));
  }
  EXPECT_LE(thread_count(), before + RESOLVER_THREADS);
  EXPECT_EQ(ResolverPool::system().threads(), RESOLVER_THREADS);

  // Every resolver thread is stuck: a name waits for one until its deadline,
  // an address literal needs none.
  const auto start = Clock::now();
  EXPECT_FALSE(tcp_connects_within("app.quorvanta.test:443", 300ms));
  EXPECT_GE(Clock::now() - start, 300ms);
  Listener listener(AF_INET, 8);
  EXPECT_TRUE(tcp_connects_within("127.0.0.1:" + std::to_string(listener.port), 300ms));
}

}  // namespace
}  // namespace shell
