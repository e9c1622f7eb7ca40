#include "lib/panic_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "lib/append_whole.hpp"

namespace shell {

std::filesystem::path panic_log_path() {
  std::error_code error;
  auto dir = std::filesystem::temp_directory_path(error);
  if (error) dir = "/tmp";
  return dir / "quorvanta-einvoice-desktop-panic.log";
}

void write_panic_log(const platform::PanicInfo& info) {
  // The temporary folder is shared: never follow a link planted there, never
  // wait on a FIFO, and write only into a regular file of our own.
  int fd =
      ::open(panic_log_path().c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return;
  struct stat facts {};
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  if (seconds < 0) seconds = 0;
  std::string record =
      "[epoch " + std::to_string(seconds) + "] PANIC: " + platform::panic_report(info) + "\n";
  (void)append_whole(fd, record);
  ::close(fd);
}

void install_panic_log() {
  auto previous = platform::take_panic_hook();
  platform::set_panic_hook([previous](const platform::PanicInfo& info) {
    write_panic_log(info);
    if (previous) previous(info);
  });
}

}  // namespace shell
