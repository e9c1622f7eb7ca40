#include "platform/fake/fake_runtime.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform::fake {

namespace {
// Unwinds a task that is still asleep when the runtime goes away.
struct Cancelled {};
}  // namespace

struct FakeRuntime::Task {
  enum class State { ready, running, sleeping, done };
  std::function<void()> body;
  State state = State::ready;
  Instant deadline{};
  std::uint64_t wake_order = 0;
  std::thread thread;
};

namespace {
thread_local FakeRuntime::Task* current_task = nullptr;
}

FakeRuntime::FakeRuntime() : epoch_(Instant{} + std::chrono::hours(24)), now_(epoch_) {}

FakeRuntime::~FakeRuntime() {
  std::unique_lock lock(mutex_);
  shutting_down_ = true;
  // Sleeping tasks wake into Cancelled and unwind; ready ones never start.
  for (auto& task : tasks_) {
    if (task.state == Task::State::sleeping) {
      task.state = Task::State::running;
      cv_.notify_all();
      cv_.wait(lock, [&] { return task.state != Task::State::running; });
    }
  }
  lock.unlock();
  for (auto& task : tasks_)
    if (task.thread.joinable()) task.thread.join();
}

Instant FakeRuntime::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void FakeRuntime::spawn(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  if (shutting_down_) return;
  auto& task = tasks_.emplace_back();
  task.body = std::move(body);
  ready_.push_back(&task);
}

void FakeRuntime::sleep_until(Instant deadline) {
  Task* task = current_task;
  if (!task) throw std::logic_error("sleep outside a task of the fake runtime");
  std::unique_lock lock(mutex_);
  if (shutting_down_) throw Cancelled{};
  task->deadline = deadline;
  task->wake_order = sequence_++;
  task->state = Task::State::sleeping;
  cv_.notify_all();
  cv_.wait(lock, [&] { return task->state == Task::State::running; });
  if (shutting_down_) throw Cancelled{};
}

void FakeRuntime::thread_main(Task& task) {
  current_task = &task;
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return task.state == Task::State::running; });
  }
  std::exception_ptr failure;
  try {
    task.body();
  } catch (const Cancelled&) {
  } catch (...) {
    failure = std::current_exception();
  }
  std::lock_guard lock(mutex_);
  if (failure && !failure_) failure_ = failure;
  task.body = nullptr;
  task.state = Task::State::done;
  cv_.notify_all();
}

void FakeRuntime::run_one(Task& task, std::unique_lock<std::mutex>& lock) {
  task.state = Task::State::running;
  if (!task.thread.joinable()) task.thread = std::thread([this, &task] { thread_main(task); });
  cv_.notify_all();
  cv_.wait(lock, [&] { return task.state != Task::State::running; });
}

void FakeRuntime::run_until_idle() {
  std::unique_lock lock(mutex_);
  while (!ready_.empty()) {
    Task* task = ready_.front();
    ready_.pop_front();
    run_one(*task, lock);
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void FakeRuntime::advance(Duration delay) {
  run_until_idle();
  const Instant target = now() + delay;
  for (;;) {
    std::unique_lock lock(mutex_);
    Task* next = nullptr;
    for (auto& task : tasks_) {
      if (task.state != Task::State::sleeping || task.deadline > target) continue;
      if (!next || task.deadline < next->deadline ||
          (task.deadline == next->deadline && task.wake_order < next->wake_order))
        next = &task;
    }
    if (!next) {
      now_ = target;
      return;
    }
    now_ = std::max(now_, next->deadline);
    ready_.push_back(next);
    next->state = Task::State::ready;
    lock.unlock();
    run_until_idle();
  }
}

std::size_t FakeRuntime::live_tasks() const {
  std::lock_guard lock(mutex_);
  return std::count_if(tasks_.begin(), tasks_.end(),
                       [](const Task& t) { return t.state != Task::State::done; });
}

}  // namespace platform::fake
