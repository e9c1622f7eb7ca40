#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/core/app.hpp"

namespace shell {

// "last-session.txt" in the data directory; none when it cannot be resolved.
std::optional<std::filesystem::path> session_file_path(const platform::App& app);

// Remembers a finished page of the web application's origin unless it is the
// root, a locale home, sign-in or sign-up, or a public page.
void save_last_session(const platform::App& app, std::string_view url);

// A locale's home page or one of the web application's public pages.
bool is_marketing_page(std::string_view url);

}  // namespace shell
