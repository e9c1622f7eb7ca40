#pragma once

#include <filesystem>
#include <optional>

#include "lib/managed_state.hpp"
#include "platform/app.hpp"

namespace shell {

inline constexpr double MIN_ZOOM = 0.5;
inline constexpr double MAX_ZOOM = 2.5;

// The factor held in ZoomState; 1.0 when none is kept.
double current_zoom(const platform::App& app);

void store_zoom(ZoomState& state, double level);

// "zoom-level.txt" in the data directory.
std::optional<std::filesystem::path> zoom_file_path(const platform::App& app);

// The saved factor, or 1.0 when the file is missing, malformed or out of
// range.
double load_zoom_level(const platform::App& app);

// Puts the saved factor into ZoomState and the main web view.
void restore_zoom(platform::App& app);

}  // namespace shell
