#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/app.hpp"

namespace shell {

// Sends vq://theme-change with "dark" or "light".
platform::Result<void> emit_theme_change(platform::App& app, platform::Theme theme);

// The path's bytes as text; none when they are not UTF-8.
std::optional<std::string> path_to_utf8_string(const std::filesystem::path& path);

// The main window's handlers: each acts on one kind of event and lets the
// others pass.
// A drop of files goes to the pages as vq://file-drop.
void handle_file_drop(platform::App& app, const platform::WindowEvent& event);
// A flip of the appearance goes to the pages as vq://theme-change.
void handle_theme_change(platform::App& app, const platform::WindowEvent& event);
// Closing only hides the main window.
void handle_close_requested(const platform::Window& main, const platform::WindowEvent& event);

// The main window's theme, file-drop and close handlers, in that order.
void install_window_handlers(platform::App& app, const platform::Window& main);

}  // namespace shell
