#pragma once

#include <functional>
#include <optional>
#include <source_location>

#include "platform/base/result.hpp"

namespace platform::gtk {

// Marks the calling thread as the one that runs the GTK main loop.
void adopt_main_thread();
bool on_main_thread();
// GTK and WebKit calls live behind this: a call from another thread panics.
void assert_main_thread(std::source_location where = std::source_location::current());

// The one road from any thread to the main thread: `work` is queued for the
// main loop and runs there in order. On the main thread it runs at once.
// False when the loop has ended and `work` was dropped.
bool run_on_main(std::function<void()> work);

// As run_on_main, and waits until `work` has run. False when it was dropped.
bool run_on_main_and_wait(std::function<void()> work);

template <class T>
Result<T> call_on_main(const std::function<Result<T>()>& work) {
  std::optional<Result<T>> result;
  if (!run_on_main_and_wait([&] { result = work(); })) return Error{"the event loop has ended"};
  return std::move(*result);
}

// The loop is over: queued work is dropped, and from now on work asked for
// from other threads is refused.
void close_main_queue();

}  // namespace platform::gtk
