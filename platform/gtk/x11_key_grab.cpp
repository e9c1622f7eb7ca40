/*
 * Grabs one key combination on an X11 root window and reports its presses and releases. grab()
 * resolves the keycode and the real modifier mask, takes four passive grabs (one for each Caps
 * Lock and Num Lock state) inside an X error trap, then adds a GDK filter on the root window that
 * turns matching key events into `on_event_` calls. The destructor removes that filter and the
 * grabs. `pressed_` pairs each reported release with a reported press.
 */
#include "platform/gtk/x11_key_grab.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <array>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

// The X keysym of a key that key_name() knows: letters as lower case.
KeySym keysym_of(const std::string& code) {
  std::string name = key_name(code);
  // A single capital such as "A" becomes "a", the keysym X gives the key's unshifted level.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') name[0] = char(name[0] - 'A' + 'a');
  return XStringToKeysym(name.c_str());
}

// The real X modifiers behind the virtual ones: Super sits on whichever of
// Mod1..Mod5 the keymap puts it, most often Mod4.
unsigned x_modifiers(GdkDisplay* display, const Modifiers& modifiers) {
  unsigned mask = 0;
  if (modifiers.shift) mask |= ShiftMask;
  if (modifiers.control) mask |= ControlMask;
  auto mapped = [&](GdkModifierType virtual_modifier, unsigned fallback) {
    GdkModifierType state = virtual_modifier;
    gdk_keymap_map_virtual_modifiers(gdk_keymap_get_for_display(display), &state);
    // Only the real Mod1..Mod5 bits are kept; the virtual bit GDK leaves in `state` is dropped. If
    // the keymap maps nothing, the usual mod bit is used.
    const unsigned real = unsigned(state) & (Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
    return real ? real : fallback;
  };
  if (modifiers.alt) mask |= mapped(GDK_META_MASK, Mod1Mask);
  if (modifiers.super) mask |= mapped(GDK_SUPER_MASK, Mod4Mask);
  return mask;
}

}  // namespace

bool is_x11_display(GdkDisplay* display) { return display && GDK_IS_X11_DISPLAY(display); }

Result<std::unique_ptr<X11KeyGrab>> X11KeyGrab::grab(GdkDisplay* display, const Shortcut& shortcut,
                                                     std::function<void(ShortcutState)> on_event) {
  assert_main_thread();
  if (!is_x11_display(display)) return Error{"not an X11 display"};
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const std::string text = shortcut_text(shortcut);
  const KeySym keysym = keysym_of(shortcut.code);
  // Zero means failure: either the name has no keysym or no key on this keyboard produces it.
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(xdisplay, keysym);
  if (!keycode) return Error{"the keyboard has no key for " + text};

  std::unique_ptr<X11KeyGrab> grab(new X11KeyGrab());
  grab->display_ = display;
  grab->root_ = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  grab->keycode_ = keycode;
  grab->modifiers_ = x_modifiers(display, shortcut.modifiers);
  // Num Lock's modifier comes from the keymap, with Mod2 when the keymap has none.
  unsigned num_lock = XkbKeysymToModifiers(xdisplay, XK_Num_Lock);
  if (!num_lock) num_lock = Mod2Mask;
  grab->ignored_ = LockMask | num_lock;
  grab->on_event_ = std::move(on_event);

  // X reports a grab that another client holds as an error, later: sync, and
  // catch it rather than let GDK abort on it.
  const Window root = GDK_WINDOW_XID(grab->root_);
  gdk_x11_display_error_trap_push(display);
  // X matches grab modifiers exactly, so each lock state needs its own grab for the shortcut to
  // work whether Caps Lock or Num Lock is on.
  for (unsigned locks : std::array<unsigned, 4>{0, LockMask, num_lock, LockMask | num_lock})
    XGrabKey(xdisplay, keycode, grab->modifiers_ | locks, root, False, GrabModeAsync,
             GrabModeAsync);
  XSync(xdisplay, False);
  if (const int code = gdk_x11_display_error_trap_pop(display)) {
    // Releases whichever of the four grabs did succeed before the error.
    grab->ungrab();
    if (code == BadAccess) return Error{text + " is already taken by another program"};
    return Error{text + " could not be grabbed (X error " + std::to_string(code) + ")"};
  }
  gdk_window_add_filter(grab->root_, &X11KeyGrab::filter, grab.get());
  // Only set once the filter exists, so the destructor removes only a filter that was added.
  grab->filtering_ = true;
  return grab;
}

X11KeyGrab::~X11KeyGrab() {
  if (filtering_) gdk_window_remove_filter(root_, &X11KeyGrab::filter, this);
  ungrab();
}

void X11KeyGrab::ungrab() {
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display_);
  // Recovers Num Lock's bit by clearing Caps Lock from the stored lock mask.
  const unsigned num_lock = ignored_ & ~unsigned(LockMask);
  gdk_x11_display_error_trap_push(display_);
  for (unsigned locks : std::array<unsigned, 4>{0, LockMask, num_lock, LockMask | num_lock})
    XUngrabKey(xdisplay, keycode_, modifiers_ | locks, GDK_WINDOW_XID(root_));
  gdk_x11_display_error_trap_pop_ignored(display_);
}

GdkFilterReturn X11KeyGrab::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  return guarded([&] {
    auto* self = static_cast<X11KeyGrab*>(data);
    const auto* event = static_cast<XEvent*>(xevent);
    if ((event->type != KeyPress && event->type != KeyRelease) ||
        event->xkey.keycode != self->keycode_)
      return GDK_FILTER_CONTINUE;
    if (event->type == KeyPress) {
      // The grab matched the modifiers already; other presses of the key
      // reach this window only while it is grabbed.
      const unsigned modifiers = event->xkey.state & 0xff & ~self->ignored_;
      if (modifiers != self->modifiers_) return GDK_FILTER_CONTINUE;
      self->pressed_ = true;
      self->on_event_(ShortcutState::pressed);
      return GDK_FILTER_REMOVE;
    }
    // A release counts only after a reported press, since the modifiers may already be up when the
    // key is released.
    if (!self->pressed_) return GDK_FILTER_CONTINUE;
    self->pressed_ = false;
    self->on_event_(ShortcutState::released);
    return GDK_FILTER_REMOVE;
  });
}

}  // namespace platform::gtk
