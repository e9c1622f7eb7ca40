#pragma once

#include <string>
#include <vector>

namespace platform::acl {

// Which windows, from which pages, get which permissions.
struct Capability {
  std::string identifier;
  // Globs matched against the whole label.
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  // The framework's embedded pages.
  bool local = true;
  // URL patterns of network pages; an empty or "/" path and an absent or
  // empty query or fragment accept everything.
  std::vector<std::string> remote_urls;
  // References, as in a permission set.
  std::vector<std::string> permissions;
};

}  // namespace platform::acl
