#pragma once

#include <string>

#include "platform/core/app.hpp"
#include "platform/core/menu.hpp"

namespace shell {

// One own item, enabled; the accelerator is attached when not empty.
platform::Result<platform::MenuItem> menu_item(std::string id, std::string label,
                                               std::string accelerator);

platform::Result<platform::Submenu> build_navigation_menu();
platform::Result<platform::Submenu> build_window_menu();
platform::Result<platform::Submenu> build_help_menu();

// The seven submenus of the menu bar, in order.
platform::Result<platform::Menu> build_app_menu_entries();

// The setup hook's first step: builds the menu bar and sets it as the
// application's menu.
platform::Result<void> build_app_menu(platform::App& app);

}  // namespace shell
