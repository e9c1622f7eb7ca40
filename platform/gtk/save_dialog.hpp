#pragma once

#include "platform/core/dialogs.hpp"

namespace platform::gtk {

// Runs a native file-save dialog on the main thread and waits for its answer.
// Called from a worker: on the main thread it would wait for itself.
SaveDialogAnswer run_save_dialog(const SaveDialogOptions& options);

}  // namespace platform::gtk
