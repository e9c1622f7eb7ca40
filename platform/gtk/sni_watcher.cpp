/*
 * Owns the item's bus name and registers it with whichever StatusNotifierWatcher is on the bus.
 * The name-owning and name-watching callbacks set named_ and watcher_ and then try register_item,
 * which acts only once both hold, so either may come first; each new watcher triggers a new
 * registration. Both callbacks get this as user data, so the object must not move while they are
 * live.
 */
#include "platform/gtk/sni_watcher.hpp"

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

constexpr char WATCHER_NAME[] = "org.kde.StatusNotifierWatcher";
constexpr char WATCHER_PATH[] = "/StatusNotifierWatcher";
constexpr char WATCHER_INTERFACE[] = "org.kde.StatusNotifierWatcher";

}  // namespace

SniRegistration::SniRegistration(GDBusConnection* bus, std::string bus_name)
    : bus_(bus), bus_name_(std::move(bus_name)) {
  assert_main_thread();
  own_id_ = g_bus_own_name_on_connection(
      bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const char*, gpointer data) {
        guarded([&] {
          auto* self = static_cast<SniRegistration*>(data);
          self->named_ = true;
          self->register_item();
        });
      },
      [](GDBusConnection*, const char*, gpointer data) {
        static_cast<SniRegistration*>(data)->named_ = false;
      },
      this, nullptr);
  // If a watcher already runs, its appeared callback still comes, from the main loop, with its
  // unique name.
  watch_id_ = g_bus_watch_name_on_connection(
      bus_, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char* owner, gpointer data) {
        guarded([&] {
          auto* self = static_cast<SniRegistration*>(data);
          self->watcher_ = owner;
          self->register_item();
        });
      },
      [](GDBusConnection*, const char*, gpointer data) {
        guarded([&] { static_cast<SniRegistration*>(data)->watcher_.clear(); });
      },
      this, nullptr);
}

SniRegistration::~SniRegistration() {
  g_bus_unwatch_name(watch_id_);
  g_bus_unown_name(own_id_);
}

void SniRegistration::register_item() {
  // Both are needed: the watcher is told bus_name_, which must already be ours.
  if (!named_ || watcher_.empty()) return;
  // To the watcher that just appeared, by its unique name. A refusal
  // leaves the item waiting for the next watcher.
  g_dbus_connection_call(bus_, watcher_.c_str(), WATCHER_PATH, WATCHER_INTERFACE,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace platform::gtk
