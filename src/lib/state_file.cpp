#include "lib/state_file.hpp"

#include <mutex>

#include "platform/base/file_replace.hpp"

namespace shell {

platform::Result<void> replace_state_file(const std::filesystem::path& path,
                                          std::string_view content) {
  // Writers in this process take turns; the rename keeps other processes safe.
  static std::mutex writers;
  std::lock_guard lock(writers);

  return platform::replace_file(path, content);
}

}  // namespace shell
