/*
 * Runs blocking host-name resolution on a small pool of detached threads, so callers can give up
 * at a deadline. lookup queues a job, starts a worker when queued jobs outnumber idle workers and
 * the cap allows, then waits on job_done. Workers take jobs in order, resolve without holding the
 * mutex and mark each job done. Workers own the Shared block through a shared_ptr, so it outlives
 * the pool. The destructor sets closing and clears the queue, and each worker returns the next
 * time it waits for work.
 */
#include "network/resolver_pool.hpp"

#include <netdb.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <thread>

namespace shell {

// One request, shared by the caller and the worker; addresses and done are written only under the
// mutex.
struct ResolverPool::Job {
  std::string host;
  std::uint16_t port = 0;
  bool done = false;
  std::vector<SocketAddress> addresses;
};

ResolverPool::ResolverPool(std::size_t max_threads, Resolve resolve)
    : shared_(std::make_shared<Shared>()) {
  shared_->max_threads = max_threads;
  shared_->resolve = std::move(resolve);
}

ResolverPool::~ResolverPool() {
  std::lock_guard lock(shared_->mutex);
  shared_->closing = true;
  shared_->queue.clear();
  shared_->work_ready.notify_all();
}

std::optional<std::vector<SocketAddress>> ResolverPool::lookup(const std::string& host,
                                                               std::uint16_t port,
                                                               platform::Instant deadline) {
  auto job = std::make_shared<Job>();
  job->host = host;
  job->port = port;

  // A separate owner of Shared, copied into any worker started below.
  const auto shared = shared_;
  Shared& s = *shared;
  std::unique_lock lock(s.mutex);
  s.queue.push_back(job);
  // Example: two queued jobs, one idle worker and three threads with a cap of four give 2 > 1, so
  // a fourth thread starts.
  if (s.queue.size() > s.idle && s.threads < s.max_threads) {
    try {
      std::thread([shared] { work(shared); }).detach();
      // Counted only after the thread was created, so a failed spawn leaves the count unchanged.
      ++s.threads;
    } catch (const std::system_error&) {
      // No new thread: the job waits for a busy one, at most until the deadline.
    }
  }
  s.work_ready.notify_one();

  // A worker marks the job done and notifies; with resolve_with_system an empty vector means
  // getaddrinfo failed or found nothing.
  if (s.job_done.wait_until(lock, deadline, [&] { return job->done; }))
    return std::move(job->addresses);
  // Not started yet: nobody needs it any more. Started: its thread finishes it
  // and the answer is dropped.
  std::erase(s.queue, job);
  return std::nullopt;
}

void ResolverPool::work(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::unique_lock lock(s.mutex);
  for (;;) {
    // idle counts workers parked on work_ready, and lookup compares it with the queue length when
    // deciding on a new thread.
    ++s.idle;
    s.work_ready.wait(lock, [&] { return s.closing || !s.queue.empty(); });
    --s.idle;
    if (s.closing) return;
    auto job = std::move(s.queue.front());
    s.queue.pop_front();
    // The mutex is released for the blocking resolve, so other lookups can queue or time out
    // meanwhile.
    lock.unlock();
    auto addresses = s.resolve(job->host, job->port);
    lock.lock();
    job->addresses = std::move(addresses);
    job->done = true;
    s.job_done.notify_all();
  }
}

std::size_t ResolverPool::threads() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->threads;
}

ResolverPool& ResolverPool::system() {
  // A function-local static, built on first use and capped at RESOLVER_THREADS threads.
  static ResolverPool pool(RESOLVER_THREADS, resolve_with_system);
  return pool;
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
    // Entries larger than sockaddr_storage are skipped, so the memcpy stays within
    // address.storage.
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
