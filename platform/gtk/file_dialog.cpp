/*
 * Shows the platform's file chooser without blocking: show_file_dialog sets its action, starting
 * place and filters, then hands a heap-allocated completion to the response signal. on_response
 * takes ownership of that completion, gathers local paths only when the user accepted, tears the
 * dialog down and then calls the completion with the answer.
 */
#include "platform/gtk/file_dialog.hpp"

#include <memory>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

using Paths = std::vector<std::filesystem::path>;

// One non-local choice or an empty selection makes the whole answer an error rather than a partial
// list.
FileDialogAnswer chosen_paths(GtkFileChooser* chooser) {
  Paths paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  bool all_local = true;
  for (GSList* item = files; item; item = item->next) {
    // Wrapping each GFile drops the reference the returned list holds; the list itself is freed
    // after the loop.
    GObjectPtr<GFile> file(G_FILE(item->data));
    GCharPtr path(g_file_get_path(file.get()));
    if (path)
      paths.emplace_back(path.get());
    else
      all_local = false;
  }
  g_slist_free(files);
  if (!all_local || paths.empty()) return Error{"the chosen location is not a local file"};
  return std::optional<Paths>(std::move(paths));
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  guarded([&] {
    std::unique_ptr<FileDialogDone> done(static_cast<FileDialogDone*>(data));
    // Any response other than accept, such as cancel, gives an empty optional rather than an
    // error.
    FileDialogAnswer answer = response == GTK_RESPONSE_ACCEPT
                                  ? chosen_paths(GTK_FILE_CHOOSER(dialog))
                                  : FileDialogAnswer(std::optional<Paths>());
    // Disconnecting before destroying keeps a response emitted during teardown from reaching the
    // completion freed here.
    g_signal_handlers_disconnect_by_data(dialog, data);
    gtk_native_dialog_destroy(dialog);
    // Drops the reference taken by gtk_file_chooser_native_new.
    g_object_unref(dialog);
    (*done)(std::move(answer));
  });
}

GtkFileChooserAction action_of(const FileDialog& dialog) {
  if (dialog.mode == FileDialog::Mode::save) return GTK_FILE_CHOOSER_ACTION_SAVE;
  // Save ignores the directory flag; open picks folders only when it is set.
  return dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

void start_at(GtkFileChooser* files, const FileDialog& dialog) {
  if (!dialog.default_path) return;
  const std::filesystem::path& path = *dialog.default_path;
  // A relative path says no folder: at most the name to propose.
  if (path.is_relative()) {
    if (dialog.mode == FileDialog::Mode::save && path.has_filename())
      gtk_file_chooser_set_current_name(files, path.filename().c_str());
    return;
  }
  std::error_code error;
  // The error_code overload makes a missing or unreadable path count as not a folder instead of
  // throwing.
  const bool is_folder = std::filesystem::is_directory(path, error);
  // A save to /home/u/doc.txt opens in /home/u and proposes doc.txt.
  if (dialog.mode == FileDialog::Mode::save && !is_folder) {
    if (path.has_parent_path())
      gtk_file_chooser_set_current_folder(files, path.parent_path().c_str());
    if (path.has_filename()) gtk_file_chooser_set_current_name(files, path.filename().c_str());
  } else if (is_folder) {
    gtk_file_chooser_set_current_folder(files, path.c_str());
  } else if (path.has_parent_path()) {
    gtk_file_chooser_set_current_folder(files, path.parent_path().c_str());
  }
}

}  // namespace

void show_file_dialog(GtkWindow* parent, const FileDialog& dialog, FileDialogDone done) {
  assert_main_thread();
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(dialog.title.empty() ? nullptr : dialog.title.c_str(), parent,
                                  action_of(dialog), nullptr, nullptr);
  auto* files = GTK_FILE_CHOOSER(chooser);
  // Modal only over a parent; with none, the dialog stands alone.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), parent != nullptr);
  // The platform's dialog asks before replacing a file; the caller does not.
  if (dialog.mode == FileDialog::Mode::save)
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  else
    gtk_file_chooser_set_select_multiple(files, dialog.multiple);
  start_at(files, dialog);
  for (const auto& filter : dialog.filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(f, extension == "*" ? "*" : ("*." + extension).c_str());
    gtk_file_chooser_add_filter(files, f);
  }
  // The completion lives on the heap until on_response takes and frees it.
  g_signal_connect(chooser, "response", G_CALLBACK(on_response),
                   new FileDialogDone(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace platform::gtk
