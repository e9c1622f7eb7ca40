/*
 * Bridges a worker thread to the main-thread file dialog. The request is queued on the main loop,
 * and the worker blocks on a future that the dialog's callback fulfils with an error, no choice,
 * or the first chosen path.
 */
#include "platform/gtk/save_dialog.hpp"

#include <future>
#include <memory>

#include "platform/gtk/file_dialog.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {

SaveDialogAnswer run_save_dialog(const SaveDialogOptions& options) {
  if (on_main_thread()) return Error{"a save dialog cannot be awaited on the main thread"};
  // Work the loop drops on its way out takes the promise with it, and the
  // wait below ends as a broken promise.
  auto answer = std::make_shared<std::promise<SaveDialogAnswer>>();
  auto future = answer->get_future();
  FileDialog dialog;
  dialog.mode = FileDialog::Mode::save;
  dialog.filters = options.filters;
  if (!options.suggested_name.empty()) dialog.default_path = options.suggested_name;
  // The promise is shared into the callback so it outlives this queued task until the dialog
  // answers.
  const bool queued = run_on_main([dialog = std::move(dialog), answer = std::move(answer)] {
    show_file_dialog(nullptr, dialog, [answer](FileDialogAnswer chosen) {
      if (!chosen)
        answer->set_value(chosen.error());
      else if (!*chosen)
        answer->set_value(std::optional<std::filesystem::path>());
      else
        answer->set_value(std::optional<std::filesystem::path>((*chosen)->front()));
    });
  });
  if (!queued) return Error{"the event loop has ended"};
  try {
    return future.get();
  } catch (const std::future_error&) {
    return Error{"the event loop has ended"};
  }
}

}  // namespace platform::gtk
