#include "platform/gtk/message_dialog.hpp"

#include <memory>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

GtkMessageType message_type(MessageDialog::Kind kind) {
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

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  guarded([&] {
    std::unique_ptr<MessageDialogDone> done(static_cast<MessageDialogDone*>(data));
    g_signal_handlers_disconnect_by_data(dialog, data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*done)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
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
  gtk_window_set_modal(GTK_WINDOW(box), parent != nullptr);
  // Enter answers OK (or Yes), as on the desktop's other message boxes.
  gtk_dialog_set_default_response(GTK_DIALOG(box), dialog.buttons == MessageDialog::Buttons::yes_no
                                                       ? GTK_RESPONSE_YES
                                                       : GTK_RESPONSE_OK);
  g_signal_connect(box, "response", G_CALLBACK(on_response),
                   new MessageDialogDone(std::move(done)));
  gtk_widget_show(box);
}

}  // namespace platform::gtk
