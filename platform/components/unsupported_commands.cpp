// Areas whose commands build native objects from script (images, menus,
// trays and the resources that hold them): a desktop on Linux has nothing to
// do for them, and each call is refused as unsupported.
#include <array>

#include "platform/components/framework_command.hpp"

namespace platform {
namespace {

// Every entry in these tables binds a command name to the same handler, unsupported, so each name
// has an entry but no call on it does any work.
constexpr std::array IMAGE_COMMANDS = {
    FrameworkCommand{"new", unsupported},       FrameworkCommand{"from_bytes", unsupported},
    FrameworkCommand{"from_path", unsupported}, FrameworkCommand{"rgba", unsupported},
    FrameworkCommand{"size", unsupported},
};

// set_as_window_menu and set_as_windows_menu are two distinct names here, each with its own entry.
constexpr std::array MENU_COMMANDS = {
    FrameworkCommand{"new", unsupported},
    FrameworkCommand{"append", unsupported},
    FrameworkCommand{"prepend", unsupported},
    FrameworkCommand{"insert", unsupported},
    FrameworkCommand{"remove", unsupported},
    FrameworkCommand{"remove_at", unsupported},
    FrameworkCommand{"items", unsupported},
    FrameworkCommand{"get", unsupported},
    FrameworkCommand{"popup", unsupported},
    FrameworkCommand{"create_default", unsupported},
    FrameworkCommand{"set_as_app_menu", unsupported},
    FrameworkCommand{"set_as_window_menu", unsupported},
    FrameworkCommand{"text", unsupported},
    FrameworkCommand{"set_text", unsupported},
    FrameworkCommand{"is_enabled", unsupported},
    FrameworkCommand{"set_enabled", unsupported},
    FrameworkCommand{"set_accelerator", unsupported},
    FrameworkCommand{"set_as_windows_menu", unsupported},
    FrameworkCommand{"set_as_help_menu", unsupported},
    FrameworkCommand{"is_checked", unsupported},
    FrameworkCommand{"set_checked", unsupported},
    FrameworkCommand{"set_icon", unsupported},
};

// Resources has a single command, close.
constexpr std::array RESOURCES_COMMANDS = {FrameworkCommand{"close", unsupported}};

// Only the script commands for trays are refused here; TrayIconBuilder in tray.cpp still creates
// tray icons from native code.
constexpr std::array TRAY_COMMANDS = {
    FrameworkCommand{"new", unsupported},
    FrameworkCommand{"get_by_id", unsupported},
    FrameworkCommand{"remove_by_id", unsupported},
    FrameworkCommand{"set_icon", unsupported},
    FrameworkCommand{"set_menu", unsupported},
    FrameworkCommand{"set_tooltip", unsupported},
    FrameworkCommand{"set_title", unsupported},
    FrameworkCommand{"set_visible", unsupported},
    FrameworkCommand{"set_temp_dir_path", unsupported},
    FrameworkCommand{"set_icon_as_template", unsupported},
    FrameworkCommand{"set_icon_with_template", unsupported},
    FrameworkCommand{"set_show_menu_on_left_click", unsupported},
};

}  // namespace

// Each surface pairs an area key with its table. Names such as "new" and "set_icon" appear in
// several tables, each under a different key.
ComponentSurface image_surface() { return {.key = "image", .commands = IMAGE_COMMANDS}; }
ComponentSurface menu_surface() { return {.key = "menu", .commands = MENU_COMMANDS}; }
ComponentSurface resources_surface() {
  return {.key = "resources", .commands = RESOURCES_COMMANDS};
}
ComponentSurface tray_surface() { return {.key = "tray", .commands = TRAY_COMMANDS}; }

}  // namespace platform
