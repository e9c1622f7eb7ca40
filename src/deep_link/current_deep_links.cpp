/*
 * Passes the deep-link component's start-up URLs through unchanged, errors included.
 */
#include "deep_link/current_deep_links.hpp"

#include "platform/components/deep_links.hpp"

namespace shell {

platform::Result<std::vector<std::string>> current_deep_links(const platform::App& app) {
  return platform::current_deep_link_urls(app);
}

}  // namespace shell
