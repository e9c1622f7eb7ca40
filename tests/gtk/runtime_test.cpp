#include <dirent.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "commands/page_commands.hpp"
#include "harness.hpp"
#include "platform/core/context.hpp"
#include "platform/gtk/worker_runtime.hpp"

namespace gtk_test {
namespace {

using platform::gtk::WorkerRuntime;

// Threads of this process, or those of them named `name`.
std::size_t threads_named(const std::optional<std::string>& name = std::nullopt) {
  std::size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string line;
    if (!name || (std::getline(comm, line) && line == *name)) ++count;
  }
  closedir(tasks);
  return count;
}

TEST(Runtime, BlockingWorkUpToTheBoundRunsAtOnceAndTasksStillRunBesideIt) {
  auto& runtime = app().runtime();
  // Every piece of work waits until all of them run at once: the pool has
  // to reach its bound. Meanwhile a task still wakes from its timer.
  constexpr int PIECES = WorkerRuntime::WORK_WORKERS;
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, finished = 0;
  bool task_woke = false, release = false;
  for (int i = 0; i < PIECES; ++i)
    runtime.spawn([&] {
      std::unique_lock lock(mutex);
      ++running;
      changed.notify_all();
      changed.wait_for(lock, 20s, [&] { return release; });
      ++finished;
      changed.notify_all();
    });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return running == PIECES; }));
  // Each of them on a thread of its own, with the name the configuration gives.
  const auto& config = app().context().config;
  EXPECT_EQ(threads_named(config.work_thread_name), WorkerRuntime::WORK_WORKERS);
  lock.unlock();
  runtime.spawn([](platform::Runtime& rt, std::mutex& m, std::condition_variable& c,
                   bool& woke) -> platform::Task<> {
    co_await rt.sleep_for(20ms);
    std::lock_guard guard(m);
    woke = true;
    c.notify_all();
  }(runtime, mutex, changed, task_woke));
  lock.lock();
  EXPECT_TRUE(changed.wait_for(lock, 20s, [&] { return task_woke; }))
      << "a task waits for no blocked worker of the work lane";
  EXPECT_EQ(finished, 0);
  release = true;
  changed.notify_all();
  EXPECT_TRUE(changed.wait_for(lock, 20s, [&] { return finished == PIECES; }));
  EXPECT_LE(threads_named(config.work_thread_name), WorkerRuntime::WORK_WORKERS);
}

struct Woke {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<bool> passed;
  std::thread::id worker;
};

// A coroutine takes its arguments into its frame; a lambda's captures would
// die with the lambda.
platform::Task<> sleep_and_report(platform::Runtime& runtime, platform::Instant deadline,
                                  Woke& woke) {
  co_await runtime.sleep_until(deadline);
  std::lock_guard lock(woke.mutex);
  woke.passed = runtime.now() >= deadline;
  woke.worker = std::this_thread::get_id();
  woke.done.notify_all();
}

TEST(Runtime, ASleepResumesOnAWorkerOnceTheDeadlineHasPassed) {
  auto& runtime = app().runtime();
  Woke woke;
  runtime.spawn(sleep_and_report(runtime, runtime.now() + 50ms, woke));
  std::unique_lock lock(woke.mutex);
  ASSERT_TRUE(woke.done.wait_for(lock, 20s, [&] { return woke.passed.has_value(); }));
  EXPECT_TRUE(*woke.passed);
  EXPECT_NE(woke.worker, main_thread());
}

TEST(Runtime, TenThousandEscapeHatchesWaitAsTimerEntriesNotThreads) {
  auto& runtime = app().runtime();
  auto main = build(page_window("main", "about:blank"));
  const std::size_t before = threads_named();
  std::size_t most = before;
  constexpr int CALLS = 10'000;
  for (int i = 0; i < CALLS; ++i) {
    platform::CommandCall call{
        .name = "vq_reload_main",
        .args = platform::Json::object(),
        .window_label = "main",
        .page_url = "",
        .responder = std::make_shared<platform::Responder>([](bool, const auto&) {})};
    ASSERT_TRUE(shell::vq_reload_main(app(), call)) << i;
    if (i % 500 == 0) most = std::max(most, threads_named());
  }
  most = std::max(most, threads_named());
  // Without a splash each hatch ends quietly once its grace is over.
  EXPECT_TRUE(wait_until([&] { return runtime.live_tasks() == 0; }, 60s));
  // The runtime's own threads within their bounds, and a little room for
  // the web view's.
  EXPECT_LE(most - before, WorkerRuntime::WORK_WORKERS + WorkerRuntime::TASK_WORKERS + 16);
  EXPECT_LE(threads_named(app().context().config.task_thread_name), WorkerRuntime::TASK_WORKERS);
}

}  // namespace
}  // namespace gtk_test
