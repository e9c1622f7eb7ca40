#include "platform/base/file_replace.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

namespace platform {
namespace {

constexpr std::size_t SUFFIX_LENGTH = 6;
constexpr char SUFFIX_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::strerror(errno)};
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

std::string random_suffix() {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof SUFFIX_LETTERS - 2);
  std::string suffix(SUFFIX_LENGTH, ' ');
  for (char& c : suffix) c = SUFFIX_LETTERS[pick(generator)];
  return suffix;
}

bool is_temp_name_of(const std::string& name, const std::string& file_name) {
  if (name.size() != file_name.size() + 1 + SUFFIX_LENGTH || !name.starts_with(file_name + "."))
    return false;
  return name.find_first_not_of(SUFFIX_LETTERS, file_name.size() + 1) == std::string::npos;
}

// Removes the temporary files that writes of `path` killed half-way left
// behind. A writer holds a lock on its temporary file until the rename, so a
// file that can be locked belongs to nobody.
void remove_leftovers(const std::filesystem::path& path) {
  const std::string file_name = path.filename().string();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!is_temp_name_of(name, file_name)) continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(entry.path().c_str(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

// A new temporary file beside `path`, locked; its name goes to `temp`.
// Created with 0666, so that the process's file-creation mask applies as
// the kernel applies it, without the mask ever being read or changed.
int create_locked_temp(const std::filesystem::path& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path.string() + "." + random_suffix();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    struct stat facts {};
    // A cleaner may have taken it for a leftover before the lock: then it
    // is gone, and another name is tried.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &facts) == 0 && facts.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Renames `temp` to `path`. A symbolic link there is replaced, never
// followed; an empty folder gives way, while one that holds anything stays
// and the rename fails: a folder of someone's files is never removed.
bool rename_over(const std::string& temp, const std::filesystem::path& path) {
  if (::rename(temp.c_str(), path.c_str()) == 0) return true;
  if (errno != EISDIR) return false;
  if (::rmdir(path.c_str()) != 0) {
    errno = EISDIR;
    return false;
  }
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& path, std::string_view content) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Error{error.message()};
  remove_leftovers(path);
  std::string temp;
  int fd = create_locked_temp(path, temp);
  if (fd < 0) return Error{std::strerror(errno)};
  auto written = write_all(fd, content);
  // Renamed while still locked: a cleaner never takes a file in flight.
  if (written && !rename_over(temp, path)) written = Error{std::strerror(errno)};
  if (!written) ::unlink(temp.c_str());
  if (::close(fd) != 0 && written) written = Error{std::strerror(errno)};
  return written;
}

}  // namespace platform
