/*
 * Returns the main window to a command, turning its absence into a command error that carries a
 * fixed text.
 */
#include "commands/command.hpp"

#include "windows/main_window.hpp"

namespace shell {

platform::Result<platform::Window> require_main_window(const platform::App& app) {
  if (auto main = main_window(app)) return *main;
  return CommandError{"main window not available"};
}

}  // namespace shell
