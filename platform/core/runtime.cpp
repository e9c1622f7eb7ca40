#include "platform/core/runtime.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

namespace platform {

// The frame that owns a spawned task: it ends itself when the task ends, and
// destroying it (a step dropped by a runtime that goes away) destroys the
// task's frames with it.
struct RootTask {
  struct promise_type {
    // Counted from the spawn to the frame's end, run or dropped.
    promise_type(Runtime& runtime, const Task<>&) : live(runtime.live_tasks_) { ++live; }
    ~promise_type() { --live; }
    RootTask get_return_object() {
      return {std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    std::atomic<std::size_t>& live;
  };
  std::coroutine_handle<promise_type> handle;

  static RootTask run(Runtime& runtime, Task<> task) {
    try {
      co_await std::move(task);
    } catch (...) {
      runtime.task_failed(std::current_exception());
    }
  }
};

namespace {

// The root of the task whose step this thread is running: a wait registers
// its wake-up for that root.
thread_local std::coroutine_handle<> running_root;

// Resumes one waiting frame of a task; dropped unrun, it destroys the task.
class Wake {
 public:
  Wake(std::coroutine_handle<> resume, std::coroutine_handle<> root)
      : resume_(resume), root_(root) {}
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;
  ~Wake() {
    if (root_) root_.destroy();
  }

  void run() {
    const auto outer = std::exchange(running_root, std::exchange(root_, {}));
    std::exchange(resume_, {}).resume();
    running_root = outer;
  }

  static std::function<void()> step(std::coroutine_handle<> resume, std::coroutine_handle<> root) {
    return [wake = std::make_shared<Wake>(resume, root)] { wake->run(); };
  }

 private:
  std::coroutine_handle<> resume_;
  std::coroutine_handle<> root_;
};

}  // namespace

void Runtime::spawn(Task<> task) {
  const auto root = RootTask::run(*this, std::move(task)).handle;
  run_at(Instant::min(), Wake::step(root, root));
}

void Runtime::Sleep::await_suspend(std::coroutine_handle<> waiting) {
  if (!running_root) throw std::logic_error("a task waited outside the runtime");
  runtime.run_at(deadline, Wake::step(waiting, running_root));
}

}  // namespace platform
