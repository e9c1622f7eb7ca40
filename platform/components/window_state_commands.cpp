/*
 * Describes the window-state component: three command names with no handler here and its page
 * script, bundled under the key "window-state".
 */
#include <array>

#include "platform/components/framework_command.hpp"

namespace platform {

// Compiled in from page_api/window_state.js.
extern const std::string_view WINDOW_STATE_PAGE_API;

namespace {

constexpr std::array COMMANDS = {
    FrameworkCommand{"save_window_state"},
    FrameworkCommand{"restore_state"},
    FrameworkCommand{"filename"},
};

}  // namespace

ComponentSurface window_state_surface() {
  return {.key = "window-state", .commands = COMMANDS, .page_api = WINDOW_STATE_PAGE_API};
}

}  // namespace platform
