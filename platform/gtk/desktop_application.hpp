#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// The GtkApplication that owns the main loop. When unique, it is the single
// instance on the D-Bus session bus under its id: a later launch hands its
// arguments and working directory to the first one and ends with status 0.
class DesktopApplication {
 public:
  struct Hooks {
    std::function<void()> startup;   // the first instance, once, GTK ready
    std::function<void()> activate;  // the first instance's own launch
    std::function<void(std::vector<std::string> args, std::string cwd)> second_instance;
  };

  // `id` may be empty for an app that is not unique.
  DesktopApplication(const std::string& id, bool unique, Hooks hooks);
  DesktopApplication(const DesktopApplication&) = delete;
  DesktopApplication& operator=(const DesktopApplication&) = delete;

  // Runs with the process's own arguments until quit(); in a later launch,
  // forwards them and returns the first instance's answer.
  int run();
  void quit();
  GtkApplication* get() const { return application_.get(); }

 private:
  bool unique_;
  Hooks hooks_;
  GObjectPtr<GtkApplication> application_;
  bool held_ = false;
};

// The process's argv, as the kernel recorded it.
std::vector<std::string> process_arguments();

}  // namespace platform::gtk
