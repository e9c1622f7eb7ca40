#include "platform/gtk/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::gtk {

std::optional<std::filesystem::path> user_data_root_from_environment() {
  // Relative values are invalid by the XDG base directory rules and ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir) return std::nullopt;
    home = entry->pw_dir;
  }
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace platform::gtk
