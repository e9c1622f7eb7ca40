#include "platform/gtk/web_extension_dir.hpp"

#include <algorithm>
#include <system_error>

namespace platform::gtk {
#ifdef DESKTOP_BUILD_TREE
namespace {

// Whether `path` lies inside `dir`; both canonical.
bool is_inside(const std::filesystem::path& path, const std::filesystem::path& dir) {
  auto [end, _] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return end == dir.end();
}

}  // namespace
#endif

std::filesystem::path web_extension_dir_for(const std::filesystem::path& program) {
#ifdef DESKTOP_BUILD_TREE
  std::error_code error;
  const auto build_tree = std::filesystem::weakly_canonical(DESKTOP_BUILD_TREE, error);
  // Only a program of the build tree may take the build tree's extension: an
  // installed one never loads code from wherever it was built.
  if (!error && is_inside(program, build_tree)) return DESKTOP_WEB_EXTENSION_BUILD_DIR;
#endif
  return (program.parent_path() / DESKTOP_WEB_EXTENSION_FROM_PROGRAM).lexically_normal();
}

Result<std::filesystem::path> find_web_extension_dir() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{"the program's own location is unknown: " + error.message()};
  auto dir = web_extension_dir_for(program);
  if (!std::filesystem::is_regular_file(dir / DESKTOP_WEB_EXTENSION_FILE, error))
    return Error{std::string("the page-API web extension ") + DESKTOP_WEB_EXTENSION_FILE +
                 " was not found in " + dir.string()};
  return dir;
}

}  // namespace platform::gtk
