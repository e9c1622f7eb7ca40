#pragma once

#include <string>
#include <string_view>

#include "platform/core/window.hpp"

namespace shell {

// The shell's script for every page of the main window (scripts/main_page.js),
// before the web application's origin is filled in.
extern const std::string_view MAIN_PAGE_SCRIPT;

// MAIN_PAGE_SCRIPT acting for the web application at `web_app_origin`.
std::string main_page_script(std::string_view web_app_origin);

// The main window's builder with the page script for QUORVANTA_WEB_URL's
// origin added for its top frame.
platform::WindowOptions register_page_script(platform::WindowOptions builder);

}  // namespace shell
