#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace platform::gtk {

// Owns the item's bus name and registers it with the status-area host's
// org.kde.StatusNotifierWatcher: at once when one runs, else when one
// starts, and again each time one restarts. Without a watcher the item
// simply waits. Main thread.
class SniRegistration {
 public:
  // `bus_name`: "org.kde.StatusNotifierItem-<pid>-<n>".
  SniRegistration(GDBusConnection* bus, std::string bus_name);
  ~SniRegistration();
  SniRegistration(const SniRegistration&) = delete;
  SniRegistration& operator=(const SniRegistration&) = delete;

 private:
  void register_item();

  GDBusConnection* bus_;  // kept by the owner
  std::string bus_name_;
  std::string watcher_;  // its unique name while one runs
  bool named_ = false;
  guint own_id_ = 0;
  guint watch_id_ = 0;
};

}  // namespace platform::gtk
