// Prints the page API texts that the shell adds to every page, in their order,
// as one JSON array of strings, for the page tests.
#include <iostream>
#include <nlohmann/json.hpp>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"

int main() {
  const auto context =
      shell::build_app_context(shell::EMBEDDED_ASSETS, shell::shell_command_names());
  std::cout << nlohmann::json(context.global_api_scripts).dump() << '\n';
}
