#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/components/global_shortcut.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {

// One shortcut bound through the desktop portal's GlobalShortcuts interface,
// in a session of its own, for where no X server takes key grabs (Wayland).
class PortalShortcut {
 public:
  // Main thread; asks the portal and returns without waiting, as the portal
  // may ask the user first. `done` runs on the main thread, once, when the
  // answer is known (at once without a session bus): a success, or a text
  // when no portal offers global shortcuts, or the portal refuses this one or
  // does not answer in time. Destroying the object before that drops `done`
  // uncalled.
  static std::unique_ptr<PortalShortcut> bind(const Shortcut& shortcut,
                                              const std::string& description,
                                              std::function<void(ShortcutState)> on_event,
                                              ShortcutRegistered done);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

 private:
  using Answered = std::function<void(Result<GVariantPtr>)>;

  PortalShortcut() = default;
  void ask_version();
  void create_session();
  void bind_shortcut();
  void fail(Error error);
  // Calls `method`, whose answer comes as the Response of the request it
  // makes; `answered` gets its results, or an error when the call fails, the
  // portal says no or does not answer in time.
  void request(const char* method, GVariant* parameters, const std::string& token,
               Answered answered);
  void settle(Result<GVariantPtr> outcome);
  // Calls `method` of the portal object; `replied` gets its reply, or the
  // error (never null then), unless the call was cancelled with this object.
  using Replied = void (*)(PortalShortcut& self, GVariantPtr reply, const GError* error);
  void call(const char* interface, const char* method, GVariant* parameters,
            const GVariantType* reply_type, Replied replied);
  static void on_response(GDBusConnection*, const char*, const char*, const char*, const char*,
                          GVariant* parameters, gpointer data);
  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer data);

  Shortcut shortcut_;
  std::string description_;
  std::function<void(ShortcutState)> on_event_;
  ShortcutRegistered done_;
  GObjectPtr<GDBusConnection> bus_;
  // Cancelled on destruction: a call's late reply then finds nobody.
  GObjectPtr<GCancellable> cancellable_;
  std::string session_;
  guint subscription_ = 0;
  // The request waiting for its Response.
  Answered answered_;
  guint response_subscription_ = 0;
  guint timeout_source_ = 0;
};

}  // namespace platform::gtk
