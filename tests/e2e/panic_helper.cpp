// Installs the shell's panic log as the program does, then panics with its
// argument: a panic on demand for the end-to-end tests.
#include "lib/panic_log.hpp"
#include "platform/base/panic.hpp"

int main(int argc, char** argv) {
  shell::install_panic_log();
  platform::panic(argc > 1 ? argv[1] : "panic on demand");
}
