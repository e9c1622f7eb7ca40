#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/base/result.hpp"
#include "platform/core/app.hpp"

namespace platform::gtk {

// What the window-state component keeps of one window, in logical pixels.
// Size and position are those of the window when neither maximized nor full
// screen. Visibility is never kept.
struct SavedWindowState {
  std::optional<int> width, height;
  std::optional<int> x, y;
  std::optional<bool> maximized;
  std::optional<bool> decorations;
  std::optional<bool> fullscreen;
  friend bool operator==(const SavedWindowState&, const SavedWindowState&) = default;
};

// The component's own file: one JSON object keyed by window label, holding
// only the properties that the component's flags select.
class WindowStateFile {
 public:
  WindowStateFile(std::filesystem::path file, component::WindowState flags);

  // Reads the file; a missing or corrupt file gives no saved state.
  void load();
  std::optional<SavedWindowState> find(const std::string& label) const;
  // False when that is what the file holds already.
  bool put(const std::string& label, const SavedWindowState& state);
  // Replaces the file atomically: a temporary file beside it, then a rename.
  Result<void> save() const;

  const component::WindowState& flags() const { return flags_; }
  const std::filesystem::path& path() const { return file_; }

 private:
  SavedWindowState selected(const SavedWindowState& state) const;

  std::filesystem::path file_;
  component::WindowState flags_;
  std::map<std::string, SavedWindowState> windows_;
};

}  // namespace platform::gtk
