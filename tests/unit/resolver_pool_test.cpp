#include <gtest/gtest.h>
#include <netinet/in.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/resolver_pool.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;
using platform::Clock;

// ThreadSanitizer starts a thread of its own along with the process's first
// new thread: one is started and joined before anything is counted.
std::size_t thread_count() {
  static const bool first_thread_started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)first_thread_started;
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                    std::filesystem::directory_iterator()));
}

SocketAddress address_with_port(std::uint16_t port) {
  SocketAddress address;
  auto& v4 = reinterpret_cast<sockaddr_in&>(address.storage);
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  address.length = sizeof v4;
  return address;
}

// A resolver that answers "stuck" only once released, and "quick" at once.
class Resolver {
 public:
  std::vector<SocketAddress> resolve(const std::string& host, std::uint16_t port) {
    std::unique_lock lock(mutex_);
    calls_.push_back(host);
    if (host == "stuck") released_.wait(lock, [&] { return released; });
    return {address_with_port(port)};
  }
  void release() {
    std::lock_guard lock(mutex_);
    released = true;
    released_.notify_all();
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
  std::vector<std::string> calls_;
};

class ResolverPoolTest : public ::testing::Test {
 protected:
  ~ResolverPoolTest() override { resolver->release(); }
  // Held by the pool's threads too, which may outlive the test.
  std::shared_ptr<Resolver> resolver = std::make_shared<Resolver>();
  ResolverPool pool{
      2, [r = resolver](const std::string& h, std::uint16_t p) { return r->resolve(h, p); }};
};

TEST_F(ResolverPoolTest, AnswersInTimeAndReusesItsThread) {
  for (int i = 0; i < 5; ++i) {
    auto found = pool.lookup("quick", 443, Clock::now() + 5s);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in*>(found->front().get())->sin_port), 443);
  }
  EXPECT_EQ(pool.threads(), 1u);
}

TEST_F(ResolverPoolTest, StuckLookupsAreAbandonedAtTheDeadlineAndThreadsStayBounded) {
  const std::size_t before = thread_count();
  for (int i = 0; i < 100; ++i) {
    const auto start = Clock::now();
    EXPECT_FALSE(pool.lookup("stuck", 443, start + 10ms));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 10ms);
    EXPECT_LT(took, 1s);
  }
  EXPECT_EQ(pool.threads(), 2u);
  EXPECT_LE(thread_count(), before + 2);
  // Only the two lookups that got a thread ever reached the resolver.
  EXPECT_EQ(resolver->calls().size(), 2u);
}

TEST_F(ResolverPoolTest, ALookupWaitsForAThreadThatFreesUpBeforeItsDeadline) {
  EXPECT_FALSE(pool.lookup("stuck", 1, Clock::now() + 10ms));
  EXPECT_FALSE(pool.lookup("stuck", 2, Clock::now() + 10ms));
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    resolver->release();
  });
  auto found = pool.lookup("quick", 3, Clock::now() + 5s);
  releaser.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in*>(found->front().get())->sin_port), 3);
  EXPECT_EQ(pool.threads(), 2u);
}

// Threads of earlier pools may still be on their way out.
std::size_t settled_thread_count() {
  std::size_t count = thread_count();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(10ms);
    const std::size_t now = thread_count();
    if (now == count) break;
    count = now;
  }
  return count;
}

TEST(ResolverPoolThreads, EndWhenThePoolGoesAway) {
  const std::size_t before = settled_thread_count();
  {
    ResolverPool pool(3, [](const std::string&, std::uint16_t port) {
      return std::vector{address_with_port(port)};
    });
    EXPECT_TRUE(pool.lookup("quick", 1, Clock::now() + 5s));
    EXPECT_EQ(thread_count(), before + 1);
  }
  for (int i = 0; i < 200 && thread_count() > before; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace shell
