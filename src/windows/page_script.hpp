#pragma once

#include <string_view>

#include "platform/core/window.hpp"

namespace shell {

// The shell's script for every page of the main window (scripts/main_page.js).
extern const std::string_view MAIN_PAGE_SCRIPT;

// The main window's builder with MAIN_PAGE_SCRIPT added for its top frame.
platform::WindowOptions register_page_script(platform::WindowOptions builder);

}  // namespace shell
