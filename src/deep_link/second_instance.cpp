/*
 * Handles a later launch of the program: this instance comes forward, then each argument that
 * parses as a URL of the application's scheme is delivered. Arguments that do not parse or map are
 * skipped.
 */
#include "deep_link/second_instance.hpp"

#include "deep_link/deep_link.hpp"
#include "windows/main_window.hpp"

namespace shell {

void handle_second_instance(platform::AppHandle app, std::vector<std::string> args, std::string) {
  if (auto main = main_window(*app)) bring_forward(*main);
  // The first argument is the program itself.
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto url = platform::url::Url::parse(args[i]);
    if (!url) continue;
    if (auto path = deep_link_to_path(*url)) deliver_deep_link(*app, *path);
  }
}

}  // namespace shell
