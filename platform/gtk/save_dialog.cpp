#include "platform/gtk/save_dialog.hpp"

#include <gtk/gtk.h>

#include <future>
#include <memory>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

using Answer = std::shared_ptr<std::promise<SaveDialogAnswer>>;

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  guarded([&] {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    if (response != GTK_RESPONSE_ACCEPT) {
      (*answer)->set_value(std::optional<std::filesystem::path>());
    } else {
      GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
      GCharPtr path(file ? g_file_get_path(file.get()) : nullptr);
      if (path)
        (*answer)->set_value(std::optional<std::filesystem::path>(path.get()));
      else
        (*answer)->set_value(Error{"the chosen location is not a local file"});
    }
    g_signal_handlers_disconnect_by_data(dialog, data);
    gtk_native_dialog_destroy(dialog);
    g_object_unref(dialog);
  });
}

}  // namespace

SaveDialogAnswer run_save_dialog(const SaveDialogOptions& options) {
  if (on_main_thread()) return Error{"a save dialog cannot be awaited on the main thread"};
  // Work the loop drops on its way out takes the promise with it, and the
  // wait below ends as a broken promise.
  auto answer = std::make_shared<std::promise<SaveDialogAnswer>>();
  auto future = answer->get_future();
  const bool queued = run_on_main([options, answer = std::move(answer)] {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* files = GTK_FILE_CHOOSER(chooser);
    // The platform's dialog asks before replacing a file; the caller does not.
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    if (!options.suggested_name.empty())
      gtk_file_chooser_set_current_name(files, options.suggested_name.c_str());
    for (const auto& filter : options.filters) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, filter.name.c_str());
      for (const auto& extension : filter.extensions)
        gtk_file_filter_add_pattern(f, ("*." + extension).c_str());
      gtk_file_chooser_add_filter(files, f);
    }
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Answer(answer));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  if (!queued) return Error{"the event loop has ended"};
  try {
    return future.get();
  } catch (const std::future_error&) {
    return Error{"the event loop has ended"};
  }
}

}  // namespace platform::gtk
