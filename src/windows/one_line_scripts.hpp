#pragma once

#include <string>
#include <string_view>

#include "platform/core/window.hpp"

namespace shell {

// Scripts the shell runs in the main window's page; nobody reads their value.
inline constexpr char RELOAD_SCRIPT[] = "window.location.reload()";
inline constexpr char BACK_SCRIPT[] = "window.history.back()";
inline constexpr char FORWARD_SCRIPT[] = "window.history.forward()";
inline constexpr char COPY_SCRIPT[] = "document.execCommand('copy')";
inline constexpr char PASTE_SCRIPT[] = "document.execCommand('paste')";

// window.location.replace('<url>'), every single quote of the URL escaped
// with a backslash and nothing else.
std::string location_replace_script(std::string_view url);

// Home: window.location.assign('<web application's origin>/'), the
// application's root whatever origin the page shown has.
std::string home_script();

// The page's own reload, replace and Home, carried out by the web view
// itself when the page cannot run them (its process ended or hangs).
platform::Result<void> reload_page(const platform::Window& window);
platform::Result<void> force_reload_page(const platform::Window& window);
platform::Result<void> replace_page(const platform::Window& window, std::string_view url);
platform::Result<void> go_home(const platform::Window& window);

// Asks about unsynced offline sales, then calls vq_clear_cache
// (scripts/clear_cache_guard.js).
extern const std::string_view CLEAR_CACHE_GUARD_SCRIPT;

}  // namespace shell
