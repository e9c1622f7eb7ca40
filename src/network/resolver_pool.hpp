#pragma once

#include <sys/socket.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

namespace shell {

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  int family() const { return storage.ss_family; }
};

// Name resolution on a few threads of its own. A blocking lookup cannot be
// cancelled, so one that outlives its caller keeps its thread until the
// resolver gives up; the pool never grows past its size, and a caller that
// finds every thread stuck waits for a free one until its deadline.
class ResolverPool {
 public:
  using Resolve =
      std::function<std::vector<SocketAddress>(const std::string& host, std::uint16_t port)>;

  ResolverPool(std::size_t max_threads, Resolve resolve);
  // Idle threads end at once, busy ones after their lookup.
  ~ResolverPool();
  ResolverPool(const ResolverPool&) = delete;
  ResolverPool& operator=(const ResolverPool&) = delete;

  // The addresses in the resolver's order (empty when the name does not
  // resolve), or none when the deadline passed first. An abandoned lookup's
  // answer is thrown away.
  std::optional<std::vector<SocketAddress>> lookup(const std::string& host, std::uint16_t port,
                                                   platform::Instant deadline);

  // Threads started so far; at most the pool's size.
  std::size_t threads() const;

  // The operating system's resolver, for the life of the process.
  static ResolverPool& system();

 private:
  struct Job;
  // Shared with the threads, which may outlive the pool.
  struct Shared {
    std::size_t max_threads;
    Resolve resolve;
    std::mutex mutex;
    std::condition_variable work_ready;
    std::condition_variable job_done;
    std::deque<std::shared_ptr<Job>> queue;
    std::size_t threads = 0;
    std::size_t idle = 0;
    bool closing = false;
  };
  static void work(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

inline constexpr std::size_t RESOLVER_THREADS = 4;

// getaddrinfo for a TCP connection, in its order.
std::vector<SocketAddress> resolve_with_system(const std::string& host, std::uint16_t port);

}  // namespace shell
