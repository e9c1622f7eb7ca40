#include <array>

#include "platform/components/deep_links.hpp"
#include "platform/components/framework_command.hpp"

namespace platform {

// Compiled in from page_api/deep_link.js.
extern const std::string_view DEEP_LINK_PAGE_API;

namespace {

void get_current(App& app, const CommandCall& call) {
  auto urls = current_deep_link_urls(app);
  if (!urls) return settle(call, urls.error());
  // None is null, as for a launch without a link.
  settle(call, urls->empty() ? Json(nullptr) : Json(*urls));
}

constexpr std::array COMMANDS = {
    // Only the launch arguments and the configuration, both fixed at start.
    FrameworkCommand{"get_current", get_current, true},
    outside_default_set("register"),
    outside_default_set("unregister"),
    outside_default_set("is_registered"),
};

}  // namespace

ComponentSurface deep_link_surface() {
  return {.key = "deep-link", .commands = COMMANDS, .page_api = DEEP_LINK_PAGE_API};
}

}  // namespace platform
