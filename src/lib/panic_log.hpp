#pragma once

#include <filesystem>

#include "platform/base/panic.hpp"

namespace shell {

// "quorvanta-einvoice-desktop-panic.log" in the temporary directory.
std::filesystem::path panic_log_path();

// Appends the panic's record; failures are ignored.
void write_panic_log(const platform::PanicInfo& info);

// Puts write_panic_log in front of the current panic hook, which still runs
// after it.
void install_panic_log();

}  // namespace shell
