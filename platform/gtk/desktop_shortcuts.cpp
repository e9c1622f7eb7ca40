/*
 * Registers global shortcuts on the main thread. When the default GDK display is an X11 one, it
 * uses an X11 key grab, and otherwise a desktop-portal binding. Both paths get the same delivery
 * closure, and each grab or binding is kept in a member vector for the object's lifetime.
 */
#include "platform/gtk/desktop_shortcuts.hpp"

#include "platform/core/context.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/shortcut_portal.hpp"

namespace platform::gtk {

DesktopShortcuts::DesktopShortcuts() = default;
DesktopShortcuts::~DesktopShortcuts() = default;

void DesktopShortcuts::add(App& app, const Shortcut& shortcut, ShortcutHandler handler,
                           ShortcutRegistered done) {
  assert_main_thread();
  // The handler gets the application while it lives; the grab does not keep
  // it alive.
  auto deliver = [weak = std::weak_ptr<App>(app.handle()), shortcut,
                  handler = std::move(handler)](ShortcutState state) {
    if (auto live = weak.lock()) handler(live, shortcut, ShortcutEvent{state});
  };
  GdkDisplay* display = gdk_display_get_default();
  if (is_x11_display(display)) {
    auto grab = X11KeyGrab::grab(display, shortcut, std::move(deliver));
    // A failed grab is reported through done, and nothing is stored.
    if (!grab) return done(grab.error());
    grabs_.push_back(std::move(grab).value());
    return done(ok());
  }
  // The portal binding takes done and answers once the portal replies. It is stored whether it is
  // granted or refused.
  portal_shortcuts_.push_back(PortalShortcut::bind(shortcut, app.context().config.product_name,
                                                   std::move(deliver), std::move(done)));
}

}  // namespace platform::gtk
