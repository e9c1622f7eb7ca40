#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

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
  // OK alone, or OK and Cancel.
  bool with_cancel = false;
};

// Called once the dialog has closed: true when OK was chosen.
using MessageDialogDone = std::function<void(bool ok)>;

}  // namespace platform
