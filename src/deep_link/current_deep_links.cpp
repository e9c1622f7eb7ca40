#include "deep_link/current_deep_links.hpp"

namespace shell {

platform::Result<std::vector<std::string>> current_deep_links(const platform::App&) {
  // The deep-link component does not hand over start-up links yet.
  return std::vector<std::string>{};
}

}  // namespace shell
