#include "lib/state_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace shell {

void replace_state_file(const std::filesystem::path& path, std::string_view content) {
  // Writers in this process take turns; the rename keeps other processes safe.
  static std::mutex writers;
  std::lock_guard lock(writers);

  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::string temp = path.string() + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  // mkostemp makes 0600; state files are 0666 before the umask.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace shell
