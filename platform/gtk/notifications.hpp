#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/result.hpp"
#include "platform/core/notifications.hpp"
#include "platform/gtk/app_icon.hpp"

namespace platform::gtk {

// Sends the application's notifications. Where the desktop's service reads
// them as plain text (org.gtk.Notifications, or the portal inside a
// sandbox), they go as GNotifications of the application; elsewhere
// straight to org.freedesktop.Notifications, whose body may be markup: it
// is escaped for a service that says it reads markup. From any thread.
class DesktopNotifier {
 public:
  // `application` runs on the main thread and answers the registered
  // application with an id, or null; `identifier` names the desktop entry.
  DesktopNotifier(std::function<GApplication*()> application, std::string app_name,
                  std::string identifier, AppIcon icon);

  Result<void> send(const Notification& notification);
  Result<void> withdraw(const std::string& id);

 private:
  // Main thread: the application when GNotification is the way.
  GApplication* notifying_application() const;
  Result<void> send_freedesktop(GDBusConnection* bus, const Notification& notification);

  std::function<GApplication*()> application_;
  const std::string app_name_;
  const std::string identifier_;
  const AppIcon icon_;
  std::mutex mutex_;
  // The freedesktop service's numbers for our ids, to replace and close.
  std::map<std::string, std::uint32_t> server_ids_;
};

}  // namespace platform::gtk
