/*
 * Gives access to global shortcuts only once the component is registered with the application, and
 * checks each registration before it reaches the backend. An unknown key code or a missing handler
 * fails through done at once; anything else goes on to the backend's register_global_shortcut.
 */
#include "platform/components/global_shortcut.hpp"

#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"

namespace platform {

Result<GlobalShortcuts> GlobalShortcuts::of(App& app) {
  if (!app.component<component::GlobalShortcuts>()) return Error{"global shortcuts are not set up"};
  return GlobalShortcuts(app);
}

void GlobalShortcuts::register_shortcut(const Shortcut& shortcut, ShortcutHandler handler,
                                        ShortcutRegistered done) const {
  if (key_name(shortcut.code).empty())
    return done(Error{"unknown key code `" + shortcut.code + "`"});
  if (!handler) return done(Error{"a global shortcut needs a handler"});
  app_->backend().register_global_shortcut(*app_, shortcut, std::move(handler), std::move(done));
}

}  // namespace platform
