#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>

namespace platform {

struct PanicInfo {
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
  // The panic's text; none when its payload was not text.
  std::optional<std::string> message;
};

// "panicked at FILE:LINE:COLUMN", then ":\n" and the text when there is one.
std::string panic_report(const PanicInfo& info);

using PanicHook = std::function<void(const PanicInfo&)>;

// The process's panic hook. The default prints the report to stderr.
PanicHook take_panic_hook();
void set_panic_hook(PanicHook hook);

// Runs the panic hook, then ends the process with exit code 101. Uncaught
// exceptions take the same road through a terminate handler.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// Hands an exception escaping a C callback to the panic path.
[[noreturn]] void panic_from_exception(
    std::exception_ptr error, std::source_location where = std::source_location::current());

}  // namespace platform
