/*
 * Finds per-user folders from the environment. The data and configuration roots follow the XDG
 * base directory variables, falling back to a folder under the home directory. The other named
 * folders come from GLib's user directory queries.
 */
#include "platform/gtk/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <glib.h>

#include <cstdlib>
#include <utility>

namespace platform::gtk {
namespace {

std::optional<std::filesystem::path> xdg_root(const char* variable,
                                              const std::filesystem::path& under_home) {
  // Relative values are invalid by the XDG base directory rules and ignored.
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
    return std::filesystem::path(xdg);
  // An unset or empty HOME falls back to the password database entry of the real user id; with
  // neither, there is no root.
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir) return std::nullopt;
    home = entry->pw_dir;
  }
  return std::filesystem::path(home) / under_home;
}

}  // namespace

std::optional<std::filesystem::path> user_data_root_from_environment() {
  return xdg_root("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::optional<std::filesystem::path> user_config_root_from_environment() {
  return xdg_root("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> user_directory_from_environment(std::string_view kind) {
  const char* dir = nullptr;
  if (kind == "home")
    dir = g_get_home_dir();
  else if (kind == "cache")
    dir = g_get_user_cache_dir();
  else if (kind == "runtime")
    dir = g_get_user_runtime_dir();
  else if (kind == "temp")
    dir = g_get_tmp_dir();
  else {
    // Each name is checked against the table. An unknown kind leaves dir null, and a known folder
    // that the desktop does not set also yields null.
    constexpr std::pair<std::string_view, GUserDirectory> SPECIAL[] = {
        {"desktop", G_USER_DIRECTORY_DESKTOP},    {"document", G_USER_DIRECTORY_DOCUMENTS},
        {"download", G_USER_DIRECTORY_DOWNLOAD},  {"audio", G_USER_DIRECTORY_MUSIC},
        {"picture", G_USER_DIRECTORY_PICTURES},   {"public", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"template", G_USER_DIRECTORY_TEMPLATES}, {"video", G_USER_DIRECTORY_VIDEOS}};
    for (const auto& [name, which] : SPECIAL)
      if (kind == name) dir = g_get_user_special_dir(which);
  }
  // An empty string counts as unknown, just as null does.
  if (!dir || !*dir) return std::nullopt;
  return std::filesystem::path(dir);
}

}  // namespace platform::gtk
