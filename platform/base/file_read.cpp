/*
 * Reads a whole file into a string only when it is a regular file within a byte limit, checking
 * its type and size through the open descriptor so that they describe the file actually read.
 */
#include "platform/base/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::size_t max_bytes) {
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat facts {};
  if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) &&
      static_cast<unsigned long long>(facts.st_size) <= max_bytes) {
    // Read one byte past the limit: a file that grew since fstat is still
    // too large.
    std::string bytes(max_bytes + 1, '\0');
    std::size_t filled = 0;
    bool failed = false;
    while (filled < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      // A read interrupted by a signal is retried, not treated as failure.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    // With max_bytes 10, a file that has grown to 11 bytes fills the 11-byte buffer, filled is 11,
    // and nothing is returned.
    if (!failed && filled <= max_bytes) {
      bytes.resize(filled);
      content = std::move(bytes);
    }
  }
  ::close(fd);
  return content;
}

}  // namespace platform
