#include "lib/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include "lib/append_whole.hpp"

namespace shell {
namespace {

// APP_HANDLE: filled once by the setup hook, then only read.
std::once_flag app_handle_once;
platform::AppHandle app_handle_slot;
std::atomic<bool> app_handle_filled{false};

}  // namespace

std::string one_line(std::string_view message) {
  static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    if (byte == '\n') {
      line += "\\n";
    } else if (byte == '\r') {
      line += "\\r";
    } else if (byte == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      line += "\\x";
      line += HEX_DIGITS[byte >> 4];
      line += HEX_DIGITS[byte & 0xF];
    } else if (byte == 0xC2 && i + 1 < message.size() &&
               static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(message[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, the C1 controls (NEL among them).
      const auto low = static_cast<unsigned char>(message[++i]);
      line += "\\u00";
      line += HEX_DIGITS[low >> 4];
      line += HEX_DIGITS[low & 0xF];
    } else {
      line += static_cast<char>(byte);
    }
  }
  return line;
}

void set_app_handle(platform::AppHandle app) {
  std::call_once(app_handle_once, [&] {
    app_handle_slot = std::move(app);
    app_handle_filled.store(true, std::memory_order_release);
  });
}

void append_log(std::string_view message) {
  if (!app_handle_filled.load(std::memory_order_acquire)) return;
  auto dir = app_handle_slot->app_data_dir();
  if (!dir) return;
  std::error_code ignored;
  std::filesystem::create_directories(*dir, ignored);
  const auto path = *dir / "vq-desktop.log";
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // One write on an O_APPEND descriptor, so lines from threads never mix;
  // a line that does not fit is not left cut short for the next to join.
  std::string line = one_line(message);
  line += '\n';
  (void)append_whole(fd, line);
  ::close(fd);
}

void print_and_log(std::string_view message) {
  std::string line = one_line(message);
  line += '\n';
  std::cerr << line << std::flush;
  append_log(message);
}

}  // namespace shell
