/*
 * Shows a non-blocking GTK message box and hands its answer to a callback stored on the dialog
 * under a data key. Whichever of the response and destroy handlers runs first steals the callback,
 * so it runs at most once. It receives true for OK or Yes, and false for any other response or for
 * destruction without an answer.
 */
#include "platform/gtk/message_dialog.hpp"

#include <memory>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

GtkMessageType message_type(MessageDialog::Kind kind) {
  // Info and any value not listed fall through to GTK_MESSAGE_INFO.
  switch (kind) {
    case MessageDialog::Kind::warning:
      return GTK_MESSAGE_WARNING;
    case MessageDialog::Kind::error:
      return GTK_MESSAGE_ERROR;
    case MessageDialog::Kind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

GtkButtonsType buttons_of(MessageDialog::Buttons buttons) {
  switch (buttons) {
    case MessageDialog::Buttons::ok_cancel:
      return GTK_BUTTONS_OK_CANCEL;
    case MessageDialog::Buttons::yes_no:
      return GTK_BUTTONS_YES_NO;
    case MessageDialog::Buttons::ok:
      break;
  }
  return GTK_BUTTONS_OK;
}

constexpr char DONE_KEY[] = "message-dialog-done";

// Stealing removes the data without a destroy notify and passes ownership to the unique_ptr; a
// second call yields null.
std::unique_ptr<MessageDialogDone> take_done(GtkWidget* dialog) {
  return std::unique_ptr<MessageDialogDone>(
      static_cast<MessageDialogDone*>(g_object_steal_data(G_OBJECT(dialog), DONE_KEY)));
}

void on_response(GtkDialog* dialog, gint response, gpointer) {
  guarded([&] {
    // The callback is taken before the destroy, so on_destroy, which runs during it, finds nothing
    // and done fires once with the real answer.
    auto done = take_done(GTK_WIDGET(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // Cancel, No, or closing the box (a delete-event response) all give false.
    if (done) (*done)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  });
}

// Destroyed unanswered, with the window it stood over: no, so that the
// window's next dialog can show.
void on_destroy(GtkWidget* dialog, gpointer) {
  guarded([&] {
    if (auto done = take_done(dialog)) (*done)(false);
  });
}

}  // namespace

void show_message_dialog(GtkWindow* parent, const MessageDialog& dialog, MessageDialogDone done) {
  assert_main_thread();
  // The text is the dialog's plain text: never markup.
  GtkWidget* box =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(dialog.kind),
                             buttons_of(dialog.buttons), "%s", dialog.message.c_str());
  if (!dialog.title.empty()) gtk_window_set_title(GTK_WINDOW(box), dialog.title.c_str());
  // The box is modal only when it has a parent window to block.
  gtk_window_set_modal(GTK_WINDOW(box), parent != nullptr);
  // Enter answers OK (or Yes), as on the desktop's other message boxes.
  gtk_dialog_set_default_response(GTK_DIALOG(box), dialog.buttons == MessageDialog::Buttons::yes_no
                                                       ? GTK_RESPONSE_YES
                                                       : GTK_RESPONSE_OK);
  // Stored with no destroy notify; one of the two handlers frees it through take_done.
  g_object_set_data(G_OBJECT(box), DONE_KEY, new MessageDialogDone(std::move(done)));
  g_signal_connect(box, "response", G_CALLBACK(on_response), nullptr);
  g_signal_connect(box, "destroy", G_CALLBACK(on_destroy), nullptr);
  gtk_widget_show(box);
}

}  // namespace platform::gtk
