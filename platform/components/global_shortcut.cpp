#include "platform/components/global_shortcut.hpp"

#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"

namespace platform {

Result<GlobalShortcuts> GlobalShortcuts::of(App& app) {
  if (!app.component<component::GlobalShortcuts>()) return Error{"global shortcuts are not set up"};
  return GlobalShortcuts(app);
}

Result<void> GlobalShortcuts::register_shortcut(const Shortcut& shortcut,
                                                ShortcutHandler handler) const {
  if (key_name(shortcut.code).empty()) return Error{"unknown key code `" + shortcut.code + "`"};
  if (!handler) return Error{"a global shortcut needs a handler"};
  return app_->backend().register_global_shortcut(*app_, shortcut, std::move(handler));
}

}  // namespace platform
