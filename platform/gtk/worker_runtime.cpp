#include "platform/gtk/worker_runtime.hpp"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/panic.hpp"

namespace platform::gtk {
namespace {

constexpr auto SPARE_WORKER_LIFETIME = std::chrono::seconds(30);

}  // namespace

// Entries run in the order of their deadlines, entries with one deadline in
// the order they came.
struct WorkerRuntime::Pool {
  Pool(std::string name, std::size_t bound) : thread_name(std::move(name)), max_threads(bound) {}

  const std::string thread_name;
  const std::size_t max_threads;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::pair<Instant, std::uint64_t>, std::function<void()>> entries;
  std::uint64_t sequence = 0;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool shutting_down = false;
};

namespace {

using Pool = WorkerRuntime::Pool;

void worker_main(std::shared_ptr<Pool> pool);

// Called with the lock held.
void start_worker(const std::shared_ptr<Pool>& pool) {
  ++pool->threads;
  std::thread(worker_main, pool).detach();
}

void worker_main(std::shared_ptr<Pool> pool) {
  // A name the system refuses (too long) leaves the thread its parent's.
  pthread_setname_np(pthread_self(), pool->thread_name.c_str());
  std::unique_lock lock(pool->mutex);
  auto last_work = Clock::now();
  for (;;) {
    if (pool->shutting_down) break;
    const auto now = Clock::now();
    const auto first = pool->entries.begin();
    if (first != pool->entries.end() && first->first.first <= now) {
      auto work = std::move(first->second);
      pool->entries.erase(first);
      // A burst of due entries spreads over the workers the bound allows.
      const auto next = pool->entries.begin();
      if (next != pool->entries.end() && next->first.first <= now && pool->idle == 0 &&
          pool->threads < pool->max_threads)
        start_worker(pool);
      lock.unlock();
      try {
        work();
      } catch (...) {
        panic_from_exception(std::current_exception());
      }
      work = nullptr;
      lock.lock();
      last_work = Clock::now();
      continue;
    }
    // Nothing due: wait for the first deadline, or for new entries. A spare
    // worker ends after a while without work; the last one stays while
    // entries wait.
    const auto retire = last_work + SPARE_WORKER_LIFETIME;
    if (now >= retire && (pool->entries.empty() || pool->idle > 0)) break;
    auto until = retire;
    if (first != pool->entries.end() && first->first.first < until) until = first->first.first;
    ++pool->idle;
    pool->changed.wait_until(lock, until);
    --pool->idle;
  }
  --pool->threads;
}

void add(const std::shared_ptr<Pool>& pool, Instant deadline, std::function<void()> work) {
  std::lock_guard lock(pool->mutex);
  if (pool->shutting_down) return;
  pool->entries.emplace(std::pair(deadline, pool->sequence++), std::move(work));
  // A waiting worker takes it, or wakes to wait for its deadline instead;
  // without one, another thread starts while the bound allows.
  if (pool->idle > 0) {
    pool->changed.notify_one();
    return;
  }
  if (pool->threads < pool->max_threads) start_worker(pool);
}

void shut_down(Pool& pool) {
  decltype(pool.entries) dropped;
  {
    std::lock_guard lock(pool.mutex);
    pool.shutting_down = true;
    dropped.swap(pool.entries);
    pool.changed.notify_all();
  }
  // Dropped outside the lock: a dropped step destroys its task.
}

}  // namespace

WorkerRuntime::WorkerRuntime(std::string work_thread_name, std::string task_thread_name)
    : work_(std::make_shared<Pool>(std::move(work_thread_name), WORK_WORKERS)),
      tasks_(std::make_shared<Pool>(std::move(task_thread_name), TASK_WORKERS)) {}

WorkerRuntime::~WorkerRuntime() {
  // Work still running finishes on its own thread, which keeps its pool.
  shut_down(*work_);
  shut_down(*tasks_);
}

Instant WorkerRuntime::now() const { return Clock::now(); }

void WorkerRuntime::spawn(std::function<void()> work) {
  add(work_, Instant::min(), std::move(work));
}

void WorkerRuntime::run_at(Instant deadline, std::function<void()> step) {
  add(tasks_, deadline, std::move(step));
}

void WorkerRuntime::task_failed(std::exception_ptr failure) { panic_from_exception(failure); }

}  // namespace platform::gtk
