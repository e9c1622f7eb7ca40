/*
 * Maps the names of the framework's built-in page commands to handlers, through a fixed table that
 * run_framework_command searches by exact name. Each handler reads its arguments from the call and
 * rejects with the error message when one is missing or mistyped. On success it resolves the
 * call's responder, sometimes later from a backend callback. A name not in the table leaves the
 * call unanswered and returns false.
 */
#include "platform/framework_commands.hpp"

#include <array>
#include <string_view>

#include "platform/app.hpp"
#include "platform/autostart.hpp"
#include "platform/command_args.hpp"
#include "platform/deep_links.hpp"
#include "platform/url_opener.hpp"

namespace platform {
namespace {

using Handler = void (*)(App& app, CommandCall& call);

// A void success resolves with null; a failure rejects with the error's message text.
void answer(CommandCall& call, const Result<void>& done) {
  if (done)
    call.responder->resolve(nullptr);
  else
    call.responder->reject(Json(done.error().message));
}

// The page API keeps its listeners in the page; asking here is how a page
// learns whether it may hear events at all.
void event_listen(App&, CommandCall& call) {
  // Only the presence of a string `event` is checked; there is nothing else to do.
  auto event = args::string(call.args, call.name, "event");
  answer(call, event ? ok() : Result<void>(event.error()));
}

void dialog_message(App& app, CommandCall& call) {
  auto message = args::string(call.args, call.name, "message");
  auto title = args::optional_string(call.args, call.name, "title");
  auto kind = args::optional_string(call.args, call.name, "kind");
  auto buttons = args::optional_string(call.args, call.name, "buttons");
  // The arguments are checked in order, so the first bad one is the one reported.
  for (const Error* error : {message ? nullptr : &message.error(), title ? nullptr : &title.error(),
                             kind ? nullptr : &kind.error(), buttons ? nullptr : &buttons.error()})
    if (error) return call.responder->reject(Json(error->message));
  // Arguments are validated before this check, so a malformed call is rejected for its arguments
  // even without dialogs.
  if (!app.component<component::Dialogs>())
    return call.responder->reject(Json("dialogs are not set up"));
  // Only "ok_cancel" gives two buttons; an absent or any other value gives a single ok.
  MessageDialog dialog{*message, title->value_or(""), MessageDialog::Kind::info,
                       buttons->value_or("ok") == "ok_cancel"};
  // An absent kind, or any text other than "warning" or "error", stays info.
  if (*kind == "warning") dialog.kind = MessageDialog::Kind::warning;
  if (*kind == "error") dialog.kind = MessageDialog::Kind::error;
  app.backend().show_message_dialog(
      call.window_label, std::move(dialog),
      [responder = call.responder](bool ok) { responder->resolve(ok); });
}

void autostart_is_enabled(App& app, CommandCall& call) {
  auto autostart = Autostart::of(app);
  // A missing autostart setup is reported through the same rejection as a failed query.
  auto enabled = autostart ? autostart->is_enabled() : Result<bool>(autostart.error());
  if (enabled)
    call.responder->resolve(*enabled);
  else
    call.responder->reject(Json(enabled.error().message));
}

void autostart_enable(App& app, CommandCall& call) {
  auto autostart = Autostart::of(app);
  answer(call, autostart ? autostart->enable() : Result<void>(autostart.error()));
}

void autostart_disable(App& app, CommandCall& call) {
  auto autostart = Autostart::of(app);
  answer(call, autostart ? autostart->disable() : Result<void>(autostart.error()));
}

void opener_open_url(App& app, CommandCall& call) {
  auto url = args::string(call.args, call.name, "url");
  if (!url) return call.responder->reject(Json(url.error().message));
  auto window = app.get_window(call.window_label);
  // Checked before opening, so a URL request from a closed window is rejected rather than opened.
  if (!window) return call.responder->reject(Json("the calling window is gone"));
  answer(call, open_url(app, *window, *url));
}

void deep_link_get_current(App& app, CommandCall& call) {
  auto urls = current_deep_link_urls(app);
  if (!urls) return call.responder->reject(Json(urls.error().message));
  // None is null, as for a launch without a link.
  call.responder->resolve(urls->empty() ? Json(nullptr) : Json(*urls));
}

struct FrameworkCommand {
  std::string_view name;
  Handler handler;
};

// Names are compared exactly; if a name appeared twice, the first entry would win.
constexpr std::array COMMANDS = {
    FrameworkCommand{"event.listen", event_listen},
    FrameworkCommand{"dialog.message", dialog_message},
    FrameworkCommand{"autostart.is_enabled", autostart_is_enabled},
    FrameworkCommand{"autostart.enable", autostart_enable},
    FrameworkCommand{"autostart.disable", autostart_disable},
    FrameworkCommand{"opener.open_url", opener_open_url},
    FrameworkCommand{"deep-link.get_current", deep_link_get_current},
};

}  // namespace

bool run_framework_command(App& app, CommandCall& call) {
  for (const auto& command : COMMANDS)
    if (command.name == call.name) {
      command.handler(app, call);
      return true;
    }
  return false;
}

}  // namespace platform
