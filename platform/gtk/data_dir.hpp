#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::gtk {

// The per-user data root: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; none when neither is known.
std::optional<std::filesystem::path> user_data_root_from_environment();

// The per-user configuration root: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config.
std::optional<std::filesystem::path> user_config_root_from_environment();

// The user's home, cache, runtime and temporary folders and the desktop's
// special folders ("desktop", "document", "download", "audio", "picture",
// "public", "template", "video"), as GLib reads them; none for any other
// kind or a folder the desktop does not name.
std::optional<std::filesystem::path> user_directory_from_environment(std::string_view kind);

}  // namespace platform::gtk
