#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "platform/gtk/window_state_file.hpp"

namespace platform::gtk {

// The window-state component on GTK windows: restores a window's saved
// state when it is built, never showing or hiding it, and saves the state
// as the window changes, when it is destroyed and when the app ends.
// Main thread only.
class WindowStateKeeper {
 public:
  explicit WindowStateKeeper(WindowStateFile file);
  ~WindowStateKeeper();

  // Applies the saved state of `label` to a window that is not shown yet.
  // True when it placed the window.
  bool restore(const std::string& label, GtkWindow* window, bool resizable);
  // Follows `window` until it is destroyed.
  void track(const std::string& label, GtkWindow* window);
  // Takes in every tracked window's current state and writes the file.
  void save_all();

  struct Tracked;

 private:
  void changed(Tracked& tracked);
  void destroyed(Tracked& tracked);
  void write();

  WindowStateFile file_;
  std::map<GtkWindow*, std::unique_ptr<Tracked>> tracked_;
  guint pending_save_ = 0;
};

}  // namespace platform::gtk
