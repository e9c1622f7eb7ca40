#include "lib/append_whole.hpp"

#include <unistd.h>

namespace shell {

bool append_whole(int fd, std::string_view bytes, WriteFunction write) {
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  if (written == static_cast<ssize_t>(bytes.size())) return true;
  if (written <= 0) return false;
  // The descriptor stands at the end of what it wrote. The rest is not
  // written after it: another thread's line could come between the two.
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (end >= written) (void)::ftruncate(fd, end - written);
  return false;
}

}  // namespace shell
