#include "platform/gtk/web_extension_dir.hpp"

#include <system_error>

namespace platform::gtk {

Result<std::filesystem::path> find_web_extension_dir() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  std::filesystem::path candidates[] = {
      error ? std::filesystem::path() : exe.parent_path() / "web-extensions",
      DESKTOP_WEB_EXTENSION_BUILD_DIR,
  };
  for (const auto& dir : candidates) {
    if (dir.empty()) continue;
    if (std::filesystem::is_regular_file(dir / DESKTOP_WEB_EXTENSION_FILE, error)) return dir;
  }
  return Error{std::string("the page-API web extension ") + DESKTOP_WEB_EXTENSION_FILE +
               " was not found"};
}

}  // namespace platform::gtk
