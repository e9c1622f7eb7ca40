/*
 * Serves the "dialog" commands: message boxes and open and save file pickers. Each handler
 * validates its arguments into a MessageDialog or FileDialog, checks that the Dialogs component is
 * registered, and hands a show function to enqueue. The per-app DialogQueue then runs that
 * function in the window's turn, and the backend's answer callback settles the page's promise and
 * calls `closed` so the next dialog can follow. Extra ask and confirm permissions are grafted onto
 * the manifest.
 */
#include <array>
#include <string>

#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/command_args.hpp"
#include "platform/core/dialog_queue.hpp"

namespace platform {

// Compiled in from page_api/dialog.js.
extern const std::string_view DIALOG_PAGE_API;

namespace {

// Dialogs that may wait behind the one a window shows.
constexpr std::size_t MAX_WAITING_DIALOGS = 16;

std::shared_ptr<DialogQueue> queue_of(App& app) {
  // The first call keeps its queue; later ones find it.
  app.manage(std::make_shared<DialogQueue>(MAX_WAITING_DIALOGS));
  // The state was just managed, so dereferencing the lookup is valid.
  return *app.try_state<std::shared_ptr<DialogQueue>>();
}

// Shows the dialog in its window's turn, or refuses the call when too many
// wait. `show` gets the backend and what to call once the dialog closed.
void enqueue(App& app, const CommandCall& call,
             std::function<void(Backend&, std::function<void()> closed)> show) {
  // add returns false once MAX_WAITING_DIALOGS are already waiting for this window. Capturing a
  // weak app keeps a queued dialog from holding the App alive.
  const bool queued = queue_of(app)->add(
      call.window_label, [app = app.weak_from_this(), show = std::move(show),
                          responder = call.responder](std::function<void()> closed) {
        auto live = app.lock();
        if (!live) {
          responder->reject(Json("the application is ending"));
          // closed() is still called after the rejection so the window's queue keeps moving.
          return closed();
        }
        show(live->backend(), std::move(closed));
      });
  // Overflow is refused right away; nothing is queued for the call.
  if (!queued) settle(call, Error{"too many dialogs are waiting in this window"});
}

Result<MessageDialog::Buttons> buttons_of(const std::optional<std::string>& name,
                                          const CommandCall& call) {
  // An absent value and "ok" both mean the single OK button.
  if (!name || *name == "ok") return MessageDialog::Buttons::ok;
  if (*name == "ok_cancel") return MessageDialog::Buttons::ok_cancel;
  if (*name == "yes_no") return MessageDialog::Buttons::yes_no;
  return Error{"invalid argument `buttons` of command " + call.name +
               ": expected \"ok\", \"ok_cancel\" or \"yes_no\""};
}

// Message, confirmation (OK and Cancel) and question (Yes and No): true
// when the first button was chosen.
void message(App& app, const CommandCall& call) {
  auto text = args::string(call.args, call.name, "message");
  auto title = args::optional_string(call.args, call.name, "title");
  auto kind = args::optional_string(call.args, call.name, "kind");
  auto buttons_name = args::optional_string(call.args, call.name, "buttons");
  // All four arguments are read first, and the first failure in the order message, title, kind,
  // buttons is reported.
  for (const Error* error :
       {text ? nullptr : &text.error(), title ? nullptr : &title.error(),
        kind ? nullptr : &kind.error(), buttons_name ? nullptr : &buttons_name.error()})
    if (error) return settle(call, *error);
  // Buttons are checked before the component, so a bad argument is reported even when dialogs are
  // not set up.
  auto buttons = buttons_of(*buttons_name, call);
  if (!buttons) return settle(call, buttons.error());
  if (!app.component<component::Dialogs>()) return settle(call, Error{"dialogs are not set up"});
  MessageDialog dialog{*text, title->value_or(""), MessageDialog::Kind::info, *buttons};
  // Any kind other than "warning" or "error", including none, stays info.
  if (*kind == "warning") dialog.kind = MessageDialog::Kind::warning;
  if (*kind == "error") dialog.kind = MessageDialog::Kind::error;
  enqueue(app, call,
          [label = call.window_label, dialog = std::move(dialog), responder = call.responder](
              Backend& backend, std::function<void()> closed) {
            backend.show_message_dialog(label, dialog,
                                        [responder, closed = std::move(closed)](bool ok) {
                                          // The promise is settled before closed() runs, so the
                                          // page sees the answer before the queue moves to its
                                          // next dialog.
                                          responder->resolve(ok);
                                          closed();
                                        });
          });
}

// An absent or null filters argument gives an empty list. For example,
// [{"name":"Images","extensions":["png","jpg"]}] gives one filter with two extensions.
Result<std::vector<FileFilter>> filters_of(const CommandCall& call) {
  std::vector<FileFilter> filters;
  if (!call.args.is_object() || !call.args.contains("filters") || call.args["filters"].is_null())
    return filters;
  const Json& list = call.args["filters"];
  const Error wrong{"invalid argument `filters` of command " + call.name +
                    ": expected an array of {name, extensions}"};
  if (!list.is_array()) return wrong;
  for (const Json& entry : list) {
    auto name = args::string(entry, call.name, "name");
    // Any malformed entry fails the whole list with the same generic error, even when the name's
    // own error is more specific.
    if (!name || !entry.contains("extensions") || !entry["extensions"].is_array()) return wrong;
    FileFilter filter{*name, {}};
    for (const Json& extension : entry["extensions"]) {
      if (!extension.is_string()) return wrong;
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

Result<FileDialog> file_dialog_of(const CommandCall& call, FileDialog::Mode mode) {
  FileDialog dialog;
  dialog.mode = mode;
  auto title = args::optional_string(call.args, call.name, "title");
  if (!title) return title.error();
  dialog.title = title->value_or("");
  auto filters = filters_of(call);
  if (!filters) return filters.error();
  dialog.filters = std::move(*filters);
  auto default_path = args::optional_string(call.args, call.name, "defaultPath");
  if (!default_path) return default_path.error();
  // An empty defaultPath is treated like an absent one.
  if (*default_path && !(*default_path)->empty()) dialog.default_path = **default_path;
  // multiple and directory are read only for open; save leaves them at their defaults.
  if (mode == FileDialog::Mode::open) {
    auto multiple = args::optional_boolean(call.args, call.name, "multiple");
    if (!multiple) return multiple.error();
    auto directory = args::optional_boolean(call.args, call.name, "directory");
    if (!directory) return directory.error();
    dialog.multiple = *multiple;
    dialog.directory = *directory;
  }
  return dialog;
}

// A path, or a list of them for an open with `multiple`; null on cancel.
void show(App& app, const CommandCall& call, FileDialog::Mode mode) {
  auto dialog = file_dialog_of(call, mode);
  if (!dialog) return settle(call, dialog.error());
  if (!app.component<component::Dialogs>()) return settle(call, Error{"dialogs are not set up"});
  // `many` is copied out before `dialog` is moved into the closure.
  const bool many = dialog->multiple;
  enqueue(app, call,
          [label = call.window_label, dialog = std::move(*dialog), responder = call.responder,
           many](Backend& backend, std::function<void()> closed) {
            backend.show_file_dialog(
                label, dialog,
                [responder, many, closed = std::move(closed)](FileDialogAnswer answer) {
                  // Three outcomes: a backend error rejects with its message, an empty answer
                  // means cancel and resolves null, and a list resolves as an array or, without
                  // `multiple`, as its first path.
                  if (!answer) {
                    responder->reject(Json(answer.error().message));
                  } else if (!*answer) {
                    responder->resolve(nullptr);
                  } else {
                    Json paths = Json::array();
                    for (const auto& path : **answer) paths.push_back(path.string());
                    responder->resolve(many ? paths : paths.front());
                  }
                  closed();
                });
          });
}

void open(App& app, const CommandCall& call) { show(app, call, FileDialog::Mode::open); }
void save(App& app, const CommandCall& call) { show(app, call, FileDialog::Mode::save); }

constexpr std::array COMMANDS = {
    FrameworkCommand{"message", message},
    FrameworkCommand{"save", save},
    FrameworkCommand{"open", open},
};

// Asking and confirming are messages with other buttons.
void extend_manifest(acl::Manifest& manifest) {
  // Both ask and confirm allow or deny the single "message" command. insert_or_assign replaces any
  // permission with the same identifier.
  for (std::string_view kind : {"ask", "confirm"}) {
    acl::Permission allow;
    allow.identifier = "allow-" + std::string(kind);
    allow.commands_allowed = {"message"};
    acl::Permission deny;
    deny.identifier = "deny-" + std::string(kind);
    deny.commands_denied = {"message"};
    manifest.permissions.insert_or_assign(allow.identifier, std::move(allow));
    manifest.permissions.insert_or_assign(deny.identifier, std::move(deny));
  }
}

}  // namespace

ComponentSurface dialog_surface() {
  return {.key = "dialog",
          .commands = COMMANDS,
          .extend_manifest = extend_manifest,
          .page_api = DIALOG_PAGE_API};
}

}  // namespace platform
