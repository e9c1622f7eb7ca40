/*
 * Implements the application object: windows kept by label under one mutex, events routed to
 * native listeners and into pages through the backend, and page commands checked against the
 * access table before any handler sees them. A window label is reserved in `building_` before the
 * backend builds it and released after, so lookups keep working while the build runs. Backend
 * calls, handlers and `exit` run with `windows_mutex_` released. A command passes the access
 * check, then the argument check, then collects its scope values, and only then reaches the
 * components' hook and the application's handler.
 */
#include "platform/core/app.hpp"

#include <cstdlib>

#include "platform/acl/check.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/command_args.hpp"
#include "platform/core/command_call.hpp"
#include "platform/core/context.hpp"
#include "platform/core/events.hpp"

namespace platform {

// The context is held as a pointer to const, so nothing can change it once the App exists.
App::App(std::shared_ptr<Backend> backend, AppContext context, AppConfig config, StateMap&& state)
    : backend_(std::move(backend)),
      context_(std::make_unique<const AppContext>(std::move(context))),
      config_(std::move(config)),
      state_(std::move(state)),
      events_(std::make_unique<EventBus>()) {}

App::~App() = default;

Result<Window> App::build_window(WindowOptions options) {
  if (options.label.empty()) return Error{"a window needs a label"};
  {
    // The label is taken from the look-up on, through the build: of two
    // overlapping builds with one label, the second is refused.
    std::lock_guard lock(windows_mutex_);
    if (windows_.contains(options.label) || building_.contains(options.label))
      return Error{"a window with label `" + options.label + "` already exists"};
    building_.insert(options.label);
  }
  // The backend builds on the main thread, which may look windows up
  // meanwhile: no lock is held across it.
  std::optional<Result<std::shared_ptr<WindowImpl>>> impl;
  // If the backend throws, the label is released before rethrowing; otherwise it would stay
  // reserved and every later build with that label would be refused.
  try {
    impl = backend_->create_window(*this, options);
  } catch (...) {
    std::lock_guard lock(windows_mutex_);
    building_.erase(options.label);
    throw;
  }
  std::lock_guard lock(windows_mutex_);
  building_.erase(options.label);
  // The reservation is dropped on failure as well, so a failed label can be built again.
  if (!*impl) return impl->error();
  Window window(options.label, std::move(impl->value()));
  // While the label sat in `building_`, no other build could store it, so this adds the window
  // rather than replacing one.
  windows_.insert_or_assign(options.label, window);
  return window;
}

std::optional<Window> App::get_window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<Window> App::windows() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<Window> all;
  // Copies of the window handles are taken under the lock; they come out in label order, as the
  // map keeps them.
  for (const auto& [label, window] : windows_) all.push_back(window);
  return all;
}

// Does nothing unless a `SingleInstance` component with a callback is registered; of several, the
// first registered is used.
void App::second_launch(std::vector<std::string> args, std::string cwd) {
  const auto* single = component<component::SingleInstance>();
  if (!single || !single->on_second_instance) return;
  // Off the main loop: the callback may block, it must not.
  runtime().spawn(
      [handler = single->on_second_instance, app = handle(), args = std::move(args),
       cwd = std::move(cwd)]() mutable { handler(app, std::move(args), std::move(cwd)); });
}

void App::forget_window(const std::string& label) {
  bool none_left = false;
  {
    std::lock_guard lock(windows_mutex_);
    // Only a call that actually removed the last window sets this: an unknown label, or a second
    // call for the same label, never ends the app.
    none_left = windows_.erase(label) > 0 && windows_.empty();
  }
  if (none_left && config_.exit_when_last_window_closes) exit(0);
}

// Native listeners hear the event before any page does.
Result<void> App::emit(std::string_view event, const Json& payload) {
  if (!is_valid_event_name(event)) return Error{"invalid event name: " + std::string(event)};
  Event e{std::string(event), payload};
  events_->dispatch(e);
  backend_->emit_to_pages(e);
  return ok();
}

Result<void> App::emit_to_pages(std::string_view event, const Json& payload) {
  if (!is_valid_event_name(event)) return Error{"invalid event name: " + std::string(event)};
  backend_->emit_to_pages(Event{std::string(event), payload});
  return ok();
}

Result<void> App::emit_to_pages_of(std::string_view window_label, std::string_view event,
                                   const Json& payload) {
  if (!is_valid_event_name(event)) return Error{"invalid event name: " + std::string(event)};
  backend_->emit_to_page(std::string(window_label), Event{std::string(event), payload});
  return ok();
}

Result<ListenerId> App::listen(std::string_view event, Listener listener) {
  return events_->listen(event, std::move(listener));
}

void App::unlisten(ListenerId id) { events_->unlisten(id); }

Result<std::filesystem::path> App::app_data_dir() const {
  auto root = backend_->user_data_root();
  if (!root) return Error{"unknown data directory"};
  if (context_->config.identifier.empty()) return Error{"the application has no identifier"};
  return *root / context_->config.identifier;
}

SaveDialogAnswer App::save_file_dialog(const SaveDialogOptions& options) const {
  // Refused unless the `Dialogs` component was registered on the builder.
  if (!component<component::Dialogs>()) return Error{"dialogs are not set up"};
  return backend_->save_file_dialog(options);
}

Runtime& App::runtime() const { return backend_->runtime(); }

Result<void> App::set_menu(Menu menu) {
  // The check runs first because the backend's `set_app_menu` expects a menu that has passed it.
  if (auto r = check_menu(menu); !r) return r;
  return backend_->set_app_menu(*this, menu);
}

void App::menu_event(const std::string& id) {
  // With no menu handler set, a chosen item is ignored.
  if (config_.menu_handler) config_.menu_handler(handle(), id);
}

void App::exit(int code) { backend_->exit(code); }

int App::run() { return backend_->run(*this); }

void App::invoke(CommandCall call) {
  // Nothing of a command runs before the check, the application's own
  // commands included. Web views carry their window's label.
  auto allowed = acl::check(context_->access, call.name, call.window_label, call.window_label,
                            {call.local_page, call.page_url});
  if (!allowed) {
    call.responder->reject(Json(allowed.error().message));
    return;
  }
  // The command name is checked before the argument shape, so a caller without access never learns
  // whether its arguments were well formed.
  if (auto args = args::object(call.args, call.name); !args) {
    call.responder->reject(Json(args.error().message));
    return;
  }
  // Each allowing entry that names a scope known to the access table appends that scope's allowed
  // and denied values; entries without a scope, or naming an unknown one, add nothing, and
  // duplicates are kept.
  for (const acl::Entry* entry : allowed.value()) {
    if (!entry->scope) continue;
    auto values = context_->access.command_scopes.find(*entry->scope);
    if (values == context_->access.command_scopes.end()) continue;
    call.scope_allowed.insert(call.scope_allowed.end(), values->second.allowed.begin(),
                              values->second.allowed.end());
    call.scope_denied.insert(call.scope_denied.end(), values->second.denied.begin(),
                             values->second.denied.end());
  }
  // The framework's own commands get the first chance; when the hook takes the call, it has moved
  // the call into its task.
  if (const auto run = backend_->components().run_command; run && run(*this, call)) return;
  // The responder and name are copied out because the call is moved into the handler; a missing
  // handler or one returning false rejects with "command … not found".
  auto responder = call.responder;
  const std::string name = call.name;
  if (!config_.command_handler || !config_.command_handler(handle(), std::move(call)))
    responder->reject(Json("command " + name + " not found"));
}

}  // namespace platform
