#include "zoom/zoom_level.hpp"

#include <cctype>
#include <charconv>

#include <algorithm>
#include <atomic>

#include "commands/command.hpp"
#include "lib/log.hpp"
#include "lib/state_file.hpp"
#include "lib/text.hpp"
#include "windows/main_window.hpp"

namespace shell {
namespace {

// An optional sign, digits with an optional point (digits on at least one
// side), an optional exponent; nothing else.
std::optional<double> parse_decimal(std::string_view text) {
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
  // from_chars takes no leading "+" and would take "inf" and "nan".
  if (rest.empty() ||
      !(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == '.'))
    return std::nullopt;
  double value = 0;
  auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return text.front() == '-' ? -value : value;
}

// Something that is no file the shell may replace (a folder with files in
// it) stands at the name: the user hears of it once, not at every step.
void save_zoom_level(const std::filesystem::path& path, double level) {
  static std::atomic<bool> told{false};
  auto written = replace_state_file(path, format_zoom_level(level));
  if (!written && !told.exchange(true))
    append_log("[vq-desktop] Zoom level not saved to " + path.string() + ": " +
               written.error().message);
}

}  // namespace

double current_zoom(const platform::App& app) {
  const auto* state = app.try_state<ZoomState>();
  if (!state) return 1.0;
  std::lock_guard lock(state->mutex);
  return state->level;
}

void store_zoom(ZoomState& state, double level) {
  std::lock_guard lock(state.mutex);
  state.level = level;
}

std::optional<std::filesystem::path> zoom_file_path(const platform::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "zoom-level.txt";
}

double load_zoom_level(const platform::App& app) {
  auto path = zoom_file_path(app);
  if (!path) return 1.0;
  auto content = read_text_file(*path);
  if (!content) return 1.0;
  auto level = parse_decimal(trim_whitespace(*content));
  if (!level || *level < MIN_ZOOM || *level > MAX_ZOOM) return 1.0;
  return *level;
}

std::string format_zoom_level(double level) {
  char text[400];  // fixed notation of any double fits
  auto end = std::to_chars(text, text + sizeof text, level, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

platform::Result<double> apply_zoom(platform::App& app, double level) {
  auto main = require_main_window(app);
  if (!main) return main.error();
  const double clamped = std::clamp(level, MIN_ZOOM, MAX_ZOOM);
  if (auto r = main->set_zoom(clamped); !r) return r.error();
  if (auto* state = app.try_state<ZoomState>()) store_zoom(*state, clamped);
  if (auto path = zoom_file_path(app)) save_zoom_level(*path, clamped);
  return clamped;
}

void restore_zoom(platform::App& app) {
  const double level = load_zoom_level(app);
  if (auto* state = app.try_state<ZoomState>()) store_zoom(*state, level);
  if (auto main = main_window(app)) (void)main->set_zoom(level);
}

}  // namespace shell
