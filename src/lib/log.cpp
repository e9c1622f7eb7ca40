#include "lib/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

namespace shell {
namespace {

// APP_HANDLE: filled once by the setup hook, then only read.
std::once_flag app_handle_once;
platform::AppHandle app_handle_slot;
std::atomic<bool> app_handle_filled{false};

}  // namespace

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
  // One write on an O_APPEND descriptor, so lines from threads never mix.
  std::string line(message);
  line += '\n';
  [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

void print_and_log(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::cerr << line << std::flush;
  append_log(message);
}

}  // namespace shell
