#include "platform/components/page_api_scripts.hpp"

#include <vector>

#include "platform/components/framework_commands.hpp"

namespace platform {

// Compiled in from page_api/framework.js.
extern const std::string_view FRAMEWORK_PAGE_API;

std::span<const std::string_view> page_api_scripts() {
  // Filled on first use: the texts live in other translation units.
  static const std::vector<std::string_view> scripts = [] {
    std::vector<std::string_view> all{FRAMEWORK_PAGE_API};
    for (const ComponentSurface& component : framework_components())
      if (!component.page_api.empty()) all.push_back(component.page_api);
    return all;
  }();
  return scripts;
}

}  // namespace platform
