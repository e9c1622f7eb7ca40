#include "deep_link/second_instance.hpp"

namespace shell {

// Deep links and second launches reach the page with their own module; until
// then a second launch only ends itself.
void handle_second_instance(platform::AppHandle, std::vector<std::string>, std::string) {}

void listen_deep_links(const platform::AppHandle&) {}

}  // namespace shell
