#pragma once

#include "platform/base/result.hpp"
#include "platform/core/shortcut.hpp"

namespace platform {

class App;

// The global-shortcut component of an application.
class GlobalShortcuts {
 public:
  // An error when the component was not registered.
  static Result<GlobalShortcuts> of(App& app);

  // Main thread; returns at once. `done` gets an error text when the key is
  // not one this component knows, when another program holds the
  // combination, when the desktop delivers no global shortcuts or refuses
  // this one; it may run before this returns.
  void register_shortcut(const Shortcut& shortcut, ShortcutHandler handler,
                         ShortcutRegistered done) const;

 private:
  explicit GlobalShortcuts(App& app) : app_(&app) {}
  App* app_;
};

}  // namespace platform
