/*
 * Collects components, handlers, reserved prefixes and managed state into one `AppConfig`, each
 * setter returning the builder for chaining. `build()` moves the config and state into the new
 * App, so afterwards the builder holds only moved-from values.
 */
#include "platform/core/builder.hpp"

#include "platform/core/backend.hpp"
#include "platform/core/context.hpp"

namespace platform {

Builder::Builder(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

Builder& Builder::component(Component c) {
  config_.components.push_back(std::move(c));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  config_.command_handler = std::move(handler);
  return *this;
}

Builder& Builder::on_menu_event(MenuHandler handler) {
  config_.menu_handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  config_.setup = std::move(hook);
  return *this;
}

// Prefixes are appended in order; the same prefix given twice is kept twice.
Builder& Builder::reserve_event_prefix(std::string prefix) {
  config_.reserved_event_prefixes.push_back(std::move(prefix));
  return *this;
}

Builder& Builder::keep_running_without_windows() {
  config_.exit_when_last_window_closes = false;
  return *this;
}

Result<AppHandle> Builder::build(AppContext context) {
  auto app =
      std::make_shared<App>(backend_, std::move(context), std::move(config_), std::move(state_));
  // The backend's `init` runs before the App is handed out; on failure the App is dropped and only
  // the error returns.
  if (auto r = backend_->init(*app); !r) return r.error();
  return app;
}

}  // namespace platform
