#include "platform/gtk/worker_runtime.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/panic.hpp"

namespace platform::gtk {
namespace {

constexpr std::size_t core_workers = 4;
constexpr auto spare_worker_lifetime = std::chrono::seconds(30);

}  // namespace

struct WorkerRuntime::Pool {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::deque<std::function<void()>> tasks;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool shutting_down = false;
};

namespace {

void worker_main(std::shared_ptr<WorkerRuntime::Pool> pool) {
  std::unique_lock lock(pool->mutex);
  for (;;) {
    ++pool->idle;
    bool woke = pool->work_ready.wait_for(
        lock, spare_worker_lifetime, [&] { return !pool->tasks.empty() || pool->shutting_down; });
    --pool->idle;
    if (pool->tasks.empty()) {
      if (pool->shutting_down || (!woke && pool->threads > core_workers)) break;
      continue;
    }
    auto task = std::move(pool->tasks.front());
    pool->tasks.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      panic_from_exception(std::current_exception());
    }
    task = nullptr;
    lock.lock();
  }
  --pool->threads;
}

}  // namespace

WorkerRuntime::WorkerRuntime() : pool_(std::make_shared<Pool>()) {}

WorkerRuntime::~WorkerRuntime() {
  // Tasks still running finish on their own threads, which keep the pool.
  std::lock_guard lock(pool_->mutex);
  pool_->shutting_down = true;
  pool_->tasks.clear();
  pool_->work_ready.notify_all();
}

Instant WorkerRuntime::now() const { return Clock::now(); }

void WorkerRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(pool_->mutex);
  if (pool_->shutting_down) return;
  pool_->tasks.push_back(std::move(task));
  if (pool_->idle >= pool_->tasks.size()) {
    pool_->work_ready.notify_one();
    return;
  }
  ++pool_->threads;
  std::thread(worker_main, pool_).detach();
}

void WorkerRuntime::sleep_until(Instant deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace platform::gtk
