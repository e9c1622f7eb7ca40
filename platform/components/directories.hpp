#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform {

class App;

// A directory by its kind: the user's own ("home", "cache", "data",
// "document", …) or the application's ("appData", "appConfig", "appCache",
// "appLocalData", "appLog", each the user's folder joined with the
// identifier). An error for an unknown kind or one the desktop names no
// folder for.
Result<std::filesystem::path> known_directory(const App& app, std::string_view kind);

// Every kind known_directory knows.
std::span<const std::string_view> directory_kinds();

}  // namespace platform
