#pragma once

namespace shell {

// The names of the shell's own events begin so; pages may listen to them
// but never emit one.
inline constexpr char SHELL_EVENT_PREFIX[] = "vq://";

// Assembles the application and runs its event loop until the process ends.
[[noreturn]] void run();

}  // namespace shell
