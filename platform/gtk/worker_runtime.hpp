#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/runtime.hpp"

namespace platform::gtk {

// The runtime on two bounded pools of worker threads: one for blocking work,
// one for the steps of tasks, whose timer entries wait in the same pool's
// queue. Threads start as work arrives, up to the bound, and end after a
// while without any.
class WorkerRuntime : public Runtime {
 public:
  static constexpr std::size_t WORK_WORKERS = 16;
  static constexpr std::size_t TASK_WORKERS = 4;

  // The names the threads of each pool carry.
  WorkerRuntime(std::string work_thread_name, std::string task_thread_name);
  ~WorkerRuntime() override;

  Instant now() const override;
  void spawn(std::function<void()> work) override;
  using Runtime::spawn;

  struct Pool;

 protected:
  void run_at(Instant deadline, std::function<void()> step) override;
  void task_failed(std::exception_ptr failure) override;

 private:
  std::shared_ptr<Pool> work_;
  std::shared_ptr<Pool> tasks_;
};

}  // namespace platform::gtk
