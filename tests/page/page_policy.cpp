// Prints the content security policies that the shell serves, for the page
// tests: "*" and the base policy, then each built-in HTML page and the policy
// that comes with it, one tab-separated line each.
#include <iostream>

#include "commands/dispatch.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "platform/gtk/csp.hpp"

int main() {
  const auto context =
      shell::build_app_context(shell::EMBEDDED_ASSETS, shell::shell_command_names());
  const auto& policy = context.config.content_security_policy;
  std::cout << "*\t" << policy << '\n';
  for (const auto& [path, bytes] : context.assets.asset_list())
    if (path.ends_with(".html"))
      std::cout << path << '\t'
                << platform::gtk::page_content_security_policy(
                       policy, context.assets.page_script_hashes(path))
                << '\n';
}
