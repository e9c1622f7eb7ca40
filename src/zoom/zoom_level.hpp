#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lib/managed_state.hpp"
#include "platform/core/app.hpp"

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

// The factor as "zoom-level.txt" holds it: the shortest text that reads back
// as the same double, never with an exponent ("1" for 1.0).
std::string format_zoom_level(double level);

// Clamps the factor, sets it on the main web view, keeps it in ZoomState and
// writes it to the file. Returns the factor applied.
platform::Result<double> apply_zoom(platform::App& app, double level);

// Puts the saved factor into ZoomState and the main web view.
void restore_zoom(platform::App& app);

}  // namespace shell
