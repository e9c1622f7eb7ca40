#include "network/resolver_pool.hpp"

#include <netdb.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <thread>

namespace shell {

struct ResolverPool::Job {
  std::string host;
  std::uint16_t port = 0;
  bool done = false;
  std::vector<SocketAddress> addresses;
};

ResolverPool::ResolverPool(std::size_t max_threads, Resolve resolve)
    : max_threads_(max_threads), resolve_(std::move(resolve)) {}

std::optional<std::vector<SocketAddress>> ResolverPool::lookup(const std::string& host,
                                                               std::uint16_t port,
                                                               platform::Instant deadline) {
  auto job = std::make_shared<Job>();
  job->host = host;
  job->port = port;

  std::unique_lock lock(mutex_);
  queue_.push_back(job);
  if (queue_.size() > idle_ && threads_ < max_threads_) {
    try {
      std::thread([this] { work(); }).detach();
      ++threads_;
    } catch (const std::system_error&) {
      // No new thread: the job waits for a busy one, at most until the deadline.
    }
  }
  work_ready_.notify_one();

  if (job_done_.wait_until(lock, deadline, [&] { return job->done; }))
    return std::move(job->addresses);
  // Not started yet: nobody needs it any more. Started: its worker finishes it
  // and drops the answer.
  std::erase(queue_, job);
  return std::nullopt;
}

void ResolverPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_ready_.wait(lock, [&] { return !queue_.empty(); });
    --idle_;
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    auto addresses = resolve_(job->host, job->port);
    lock.lock();
    job->addresses = std::move(addresses);
    job->done = true;
    job_done_.notify_all();
  }
}

std::size_t ResolverPool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

ResolverPool& ResolverPool::system() {
  static auto* pool = new ResolverPool(RESOLVER_THREADS, resolve_with_system);
  return *pool;
}

std::vector<SocketAddress> resolve_with_system(const std::string& host, std::uint16_t port) {
  char service[8];
  *std::to_chars(service, service + sizeof service - 1, port).ptr = '\0';
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), service, &hints, &found) != 0) return {};
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace shell
