#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <memory>

#include "platform/components/global_shortcut.hpp"

namespace platform::gtk {

// A passive grab of one key combination on the root window of an X11
// display: the X server hands its presses and releases to this process
// whichever window has the focus. Dropping it releases the grab.
class X11KeyGrab {
 public:
  // Main thread. `on_event` runs on the main thread. Fails when the keyboard
  // has no such key or another client already grabbed the combination.
  static Result<std::unique_ptr<X11KeyGrab>> grab(GdkDisplay* display, const Shortcut& shortcut,
                                                  std::function<void(ShortcutState)> on_event);
  ~X11KeyGrab();
  X11KeyGrab(const X11KeyGrab&) = delete;
  X11KeyGrab& operator=(const X11KeyGrab&) = delete;

 private:
  X11KeyGrab() = default;
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
  void ungrab();

  GdkDisplay* display_ = nullptr;
  GdkWindow* root_ = nullptr;
  unsigned keycode_ = 0;
  unsigned modifiers_ = 0;
  unsigned ignored_ = 0;  // lock modifiers
  bool filtering_ = false;
  bool pressed_ = false;
  std::function<void(ShortcutState)> on_event_;
};

// True when GDK talks to an X server.
bool is_x11_display(GdkDisplay* display);

}  // namespace platform::gtk
