#pragma once

#include <filesystem>
#include <optional>

namespace platform::gtk {

// The per-user data root: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; none when neither is known.
std::optional<std::filesystem::path> user_data_root_from_environment();

// The per-user configuration root: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config.
std::optional<std::filesystem::path> user_config_root_from_environment();

}  // namespace platform::gtk
