#pragma once

namespace shell {

// Assembles the application and runs its event loop until the process ends.
[[noreturn]] void run();

}  // namespace shell
