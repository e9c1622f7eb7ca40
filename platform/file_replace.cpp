/*
 * Replaces a file by writing the content to a unique temporary file next to it and then renaming
 * it over the target. Readers therefore see either the old content or the new, never a partial
 * write. The temporary file is removed on any failure.
 */
#include "platform/file_replace.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    // An interrupted write is retried; a partial write continues with the rest of the text.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::strerror(errno)};
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& path, std::string_view content) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Error{error.message()};
  std::string temp = path.string() + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Error{std::strerror(errno)};
  // mkostemp makes 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  auto written = write_all(fd, content);
  // A close error is reported only if the write succeeded, so the first error is the one returned.
  if (::close(fd) != 0 && written) written = Error{std::strerror(errno)};
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = Error{std::strerror(errno)};
  if (!written) ::unlink(temp.c_str());
  return written;
}

}  // namespace platform
