#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace platform {

struct FileFilter {
  std::string name;
  // Without the dot: "pdf".
  std::vector<std::string> extensions;
};

// A file-save dialog of the platform, attached to no window.
struct SaveDialogOptions {
  // Proposed in the name field; empty proposes nothing.
  std::string suggested_name;
  std::vector<FileFilter> filters;
};

// The chosen local path, none when the user cancelled.
using SaveDialogAnswer = Result<std::optional<std::filesystem::path>>;

// A message box over the calling window.
struct MessageDialog {
  enum class Kind { info, warning, error };
  std::string message;
  std::string title;
  Kind kind = Kind::info;
  enum class Buttons { ok, ok_cancel, yes_no };
  Buttons buttons = Buttons::ok;
};

// Called once the dialog has closed: true when OK or Yes was chosen.
using MessageDialogDone = std::function<void(bool ok)>;

// A file dialog of the platform over the calling window.
struct FileDialog {
  enum class Mode { open, save };
  Mode mode = Mode::open;
  // Empty: the platform's own title.
  std::string title;
  std::vector<FileFilter> filters;
  // The folder to start in; for a save, a path whose last name is proposed
  // as the file's name (a bare name proposes just that).
  std::optional<std::filesystem::path> default_path;
  // Open only: several may be chosen; folders instead of files.
  bool multiple = false;
  bool directory = false;
};

// The chosen local paths, none when the user cancelled.
using FileDialogAnswer = Result<std::optional<std::vector<std::filesystem::path>>>;
using FileDialogDone = std::function<void(FileDialogAnswer)>;

}  // namespace platform
