/*
 * Saves a PDF the page produced. The command reads the suggested file name and the bytes from its
 * arguments, then asks for a destination through a save dialog filtered to pdf files. It writes
 * the bytes with raw POSIX calls. A cancelled dialog is a normal false result, not an error.
 */
#include "commands/save_pdf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/command_args.hpp"

namespace shell {
namespace {

// Creates the file or empties it, then writes every byte.
platform::Result<void> write_document(const std::filesystem::path& path,
                                      const std::vector<std::uint8_t>& data) {
  // The 0666 mode is further narrowed by the process umask, and an existing file is emptied first.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return platform::Error{std::strerror(errno)};
  std::size_t written = 0;
  while (written < data.size()) {
    // A short write is normal; the loop writes the rest from where it stopped.
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    // A write interrupted by a signal is retried without counting anything.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      const int error = errno;
      ::close(fd);
      return platform::Error{std::strerror(error)};
    }
    written += static_cast<std::size_t>(n);
  }
  // close can report a delayed write error, so its result decides success.
  if (::close(fd) != 0) return platform::Error{std::strerror(errno)};
  return platform::ok();
}

}  // namespace

CommandResult vq_save_pdf(platform::App& app, const platform::CommandCall& call) {
  auto filename = platform::args::string(call.args, call.name, "filename");
  if (!filename) return filename.error();
  auto data = platform::args::bytes(call.args, call.name, "data");
  if (!data) return data.error();
  auto chosen = app.save_file_dialog({*filename, {{"PDF", {"pdf"}}}});
  if (!chosen) return chosen.error();
  // The outer result carries a dialog failure, while the inner optional is empty when the user
  // cancelled.
  if (!*chosen) return platform::Json(false);
  if (auto r = write_document(**chosen, *data); !r) return r.error();
  return platform::Json(true);
}

}  // namespace shell
