/*
 * Declares the global-shortcut component's five commands, each outside the default set and none
 * with a handler, so they can be granted but no call is answered here. The component's page API
 * script comes with them.
 */
#include <array>

#include "platform/components/framework_command.hpp"

namespace platform {

// Compiled in from page_api/global_shortcut.js.
extern const std::string_view GLOBAL_SHORTCUT_PAGE_API;

namespace {

constexpr std::array COMMANDS = {
    outside_default_set("register"),      outside_default_set("register_all"),
    outside_default_set("unregister"),    outside_default_set("unregister_all"),
    outside_default_set("is_registered"),
};

}  // namespace

ComponentSurface global_shortcut_surface() {
  return {.key = "global-shortcut", .commands = COMMANDS, .page_api = GLOBAL_SHORTCUT_PAGE_API};
}

}  // namespace platform
