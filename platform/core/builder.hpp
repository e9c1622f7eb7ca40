#pragma once

#include <memory>

#include "platform/core/app.hpp"

namespace platform {

// Gathers the components, handlers and managed state of an application;
// build() hands them to the backend.
class Builder {
 public:
  explicit Builder(std::shared_ptr<Backend> backend);

  Builder& component(Component c);
  template <class T>
  Builder& manage(T value) {
    state_.manage<T>(std::move(value));
    return *this;
  }
  Builder& invoke_handler(CommandHandler handler);
  Builder& on_menu_event(MenuHandler handler);
  Builder& setup(SetupHook hook);
  // Pages may not emit events whose names begin with `prefix`.
  Builder& reserve_event_prefix(std::string prefix);
  // For hosts that build and drop windows as they go.
  Builder& keep_running_without_windows();

  Result<AppHandle> build(AppContext context);

 private:
  std::shared_ptr<Backend> backend_;
  AppConfig config_;
  StateMap state_;
};

}  // namespace platform
