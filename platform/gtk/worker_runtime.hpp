#pragma once

#include <memory>

#include "platform/runtime.hpp"

namespace platform::gtk {

// Detached tasks on a pool of worker threads. A sleeping task blocks its
// worker, so the pool starts another thread whenever a task finds every
// worker busy; threads beyond the core ones end after a while without work.
class WorkerRuntime : public Runtime {
 public:
  WorkerRuntime();
  ~WorkerRuntime() override;

  Instant now() const override;
  void spawn(std::function<void()> task) override;
  void sleep_until(Instant deadline) override;

  struct Pool;

 private:
  std::shared_ptr<Pool> pool_;
};

}  // namespace platform::gtk
