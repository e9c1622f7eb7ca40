/*
 * Runs a callable on a new POSIX thread with a chosen stack size and blocks until it finishes.
 * thread_main is the thread's entry: it unwraps the callable and turns any exception that escapes
 * it into a panic.
 */
#include "platform/base/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

#include "platform/base/panic.hpp"

namespace platform {
namespace {

void* thread_main(void* arg) {
  auto& work = *static_cast<std::function<void()>*>(arg);
  try {
    work();
  } catch (...) {
    panic_from_exception(std::current_exception());
  }
  return nullptr;
}

}  // namespace

Result<void> run_on_thread(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attr;
  if (int e = pthread_attr_init(&attr); e != 0) return Error{std::strerror(e)};
  int e = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  // Passing the address of the local `work` only holds up because the join below waits for the
  // thread before `work` leaves scope.
  if (e == 0) e = pthread_create(&thread, &attr, thread_main, &work);
  pthread_attr_destroy(&attr);
  if (e != 0) return Error{std::strerror(e)};
  pthread_join(thread, nullptr);
  return ok();
}

}  // namespace platform
