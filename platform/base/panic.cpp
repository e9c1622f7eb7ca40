/*
 * Keeps one process-wide panic hook behind a mutex and sends explicit panics and uncaught
 * exceptions through it before the process ends with code 101. The first change or take of the
 * hook installs a terminate handler, and that handler reports the current exception's text with an
 * unknown location. A taken hook is replaced by the default hook, not left empty.
 */
#include "platform/base/panic.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex hook_mutex;

void default_hook(const PanicInfo& info) { std::cerr << panic_report(info) << '\n'; }

PanicHook& hook_slot() {
  // A function-local static, so the default hook is in place at first use whatever the order of
  // static initialization.
  static PanicHook hook = default_hook;
  return hook;
}

[[noreturn]] void run_hook_and_exit(const PanicInfo& info) {
  // The hook is copied under the lock and run outside it, so a hook that itself calls
  // set_panic_hook does not deadlock.
  PanicHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = hook_slot();
  }
  if (hook) hook(info);
  std::cerr.flush();
  // _Exit runs no atexit handlers or destructors, which is why stderr is flushed just before.
  std::_Exit(101);
}

// Text is recovered from std::exception, std::string and const char* payloads; any other payload,
// or a null pointer, gives none.
std::optional<std::string> exception_text(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return std::string(s);
  } catch (...) {
  }
  return std::nullopt;
}

[[noreturn]] void on_terminate() {
  PanicInfo info{"<unknown>", 0, 0, exception_text(std::current_exception())};
  run_hook_and_exit(info);
}

// The terminate handler goes in once, with the first hook change, so that an
// uncaught exception reaches whatever hook is installed.
void install_terminate_handler() {
  static std::once_flag once;
  std::call_once(once, [] { std::set_terminate(on_terminate); });
}

}  // namespace

std::string panic_report(const PanicInfo& info) {
  std::string report = "panicked at " + info.file + ":" + std::to_string(info.line) + ":" +
                       std::to_string(info.column);
  if (info.message) report += ":\n" + *info.message;
  return report;
}

PanicHook take_panic_hook() {
  install_terminate_handler();
  std::lock_guard lock(hook_mutex);
  return std::exchange(hook_slot(), default_hook);
}

void set_panic_hook(PanicHook hook) {
  install_terminate_handler();
  std::lock_guard lock(hook_mutex);
  hook_slot() = std::move(hook);
}

void panic(std::string message, std::source_location where) {
  run_hook_and_exit({where.file_name(), where.line(), where.column(), std::move(message)});
}

void panic_from_exception(std::exception_ptr error, std::source_location where) {
  run_hook_and_exit({where.file_name(), where.line(), where.column(), exception_text(error)});
}

}  // namespace platform
