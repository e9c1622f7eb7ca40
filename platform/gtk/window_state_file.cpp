/*
 * Keeps the saved state of each window label in memory and reads and writes it as a JSON object
 * keyed by label. Loading checks each field's type and range and drops a size or position that has
 * only one half. Both load and put pass each state through selected, so only the fields enabled in
 * the component flags are held or written. put reports whether anything changed, which lets
 * callers skip saves.
 */
#include "platform/gtk/window_state_file.hpp"

#include "platform/base/file_read.hpp"
#include "platform/base/file_replace.hpp"
#include "platform/base/json.hpp"

namespace platform::gtk {
namespace {

constexpr std::size_t MAX_WINDOW_STATE_BYTES = 1024 * 1024;

template <class T>
std::optional<T> read_field(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  // A bool field must be a JSON boolean; any other type reads as absent.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return std::nullopt;
  } else {
    if (!it->is_number_integer()) return std::nullopt;
    auto value = it->template get<long long>();
    // Integers outside ±1,000,000 read as absent, so the int cast below cannot overflow; for
    // example, a width of 5000000 is dropped.
    if (value < -1'000'000 || value > 1'000'000) return std::nullopt;
    return static_cast<int>(value);
  }
  // Only the bool branch reaches this line.
  return it->template get<T>();
}

template <class T>
void write_field(Json& object, const char* key, const std::optional<T>& value) {
  // Absent fields are left out of the object instead of being written as null.
  if (value) object[key] = *value;
}

}  // namespace

WindowStateFile::WindowStateFile(std::filesystem::path file, component::WindowState flags)
    : file_(std::move(file)), flags_(flags) {}

void WindowStateFile::load() {
  // Cleared first, so a failed read leaves no entries from an earlier load.
  windows_.clear();
  // Anything but a sane regular file is no saved state: the start goes on
  // as on the first one.
  auto text = read_small_file(file_, MAX_WINDOW_STATE_BYTES);
  if (!text) return;
  // Parses without exceptions: malformed text gives a discarded value, which is treated like a
  // missing file.
  Json root = Json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return;
  for (const auto& [label, entry] : root.items()) {
    // A label whose entry is not an object is skipped; the other labels still load.
    if (!entry.is_object()) continue;
    SavedWindowState state;
    state.width = read_field<int>(entry, "width");
    state.height = read_field<int>(entry, "height");
    state.x = read_field<int>(entry, "x");
    state.y = read_field<int>(entry, "y");
    state.maximized = read_field<bool>(entry, "maximized");
    state.decorations = read_field<bool>(entry, "decorations");
    state.fullscreen = read_field<bool>(entry, "fullscreen");
    // A size is only of use with both of its halves, a position likewise.
    if (!state.width || !state.height || *state.width <= 0 || *state.height <= 0)
      state.width = state.height = std::nullopt;
    // A position is checked only for presence, so zero and negative coordinates are kept; x
    // without y drops both.
    if (!state.x || !state.y) state.x = state.y = std::nullopt;
    windows_[label] = selected(state);
  }
}

SavedWindowState WindowStateFile::selected(const SavedWindowState& state) const {
  SavedWindowState out;
  // The comma operator assigns both halves together.
  if (flags_.size) out.width = state.width, out.height = state.height;
  if (flags_.position) out.x = state.x, out.y = state.y;
  if (flags_.maximized) out.maximized = state.maximized;
  if (flags_.decorations) out.decorations = state.decorations;
  if (flags_.fullscreen) out.fullscreen = state.fullscreen;
  return out;
}

std::optional<SavedWindowState> WindowStateFile::find(const std::string& label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

bool WindowStateFile::put(const std::string& label, const SavedWindowState& state) {
  auto wanted = selected(state);
  // try_emplace leaves an existing entry untouched so it can be compared; a new label always
  // counts as a change.
  auto [it, inserted] = windows_.try_emplace(label, wanted);
  if (inserted) return true;
  if (it->second == wanted) return false;
  it->second = wanted;
  return true;
}

Result<void> WindowStateFile::save() const {
  Json root = Json::object();
  for (const auto& [label, state] : windows_) {
    Json entry = Json::object();
    write_field(entry, "width", state.width);
    write_field(entry, "height", state.height);
    write_field(entry, "x", state.x);
    write_field(entry, "y", state.y);
    write_field(entry, "maximized", state.maximized);
    write_field(entry, "decorations", state.decorations);
    write_field(entry, "fullscreen", state.fullscreen);
    root[label] = std::move(entry);
  }
  // Written with two-space indentation. Invalid UTF-8 in a label is replaced rather than throwing,
  // and the text goes to disk through replace_file.
  return replace_file(file_, root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace platform::gtk
