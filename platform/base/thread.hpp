#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "platform/base/result.hpp"

namespace platform {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it.
// An Error when the thread cannot be started.
Result<void> run_on_thread(std::size_t stack_bytes, std::function<void()> work);

template <class T>
Result<T> run_on_thread(std::size_t stack_bytes, std::function<T()> work) {
  std::optional<T> result;
  if (auto started = run_on_thread(stack_bytes, [&] { result.emplace(work()); }); !started)
    return started.error();
  return std::move(*result);
}

}  // namespace platform
