#include "platform/gtk/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::gtk {
namespace {

std::optional<std::filesystem::path> xdg_root(const char* variable,
                                              const std::filesystem::path& under_home) {
  // Relative values are invalid by the XDG base directory rules and ignored.
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
    return std::filesystem::path(xdg);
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

}  // namespace platform::gtk
