// The desktop's colour scheme from a stand-in settings portal on the test's
// own session bus: read when the first window asks, followed through the
// portal's SettingChanged signal, GtkSettings where the portal prefers nothing.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "harness.hpp"
#include "platform/gtk/main_thread.hpp"

namespace gtk_test {
namespace {

using platform::Theme;

// The settings namespace whose "color-scheme" key the portal serves; any other namespace or key
// gets NotFound.
constexpr char APPEARANCE[] = "org.freedesktop.appearance";

// org.freedesktop.portal.Settings at /org/freedesktop/portal/desktop under
// the portal's bus name, on a connection and a thread of its own, as the real
// portal is another process. `with_read_one`: a portal of version 2; without
// it, only Read, whose answer wraps the value once more.
class StandInPortal {
 public:
  // The constructor blocks until serve has taken the bus name or failed, so a window built right
  // after can already find the portal. A failure is recorded as a test failure instead of a throw,
  // and the loop still runs so the destructor can stop it.
  StandInPortal(std::uint32_t scheme, bool with_read_one)
      : scheme_(scheme), with_read_one_(with_read_one) {
    std::promise<bool> ready;
    auto started = ready.get_future();
    // `ready` lives on the constructor's stack; serve sets it once before entering its loop and
    // never touches it again.
    thread_ = std::thread([this, &ready] { serve(ready); });
    if (!started.get()) ADD_FAILURE() << "the stand-in portal could not take its bus name";
  }

  ~StandInPortal() {
    // The quit call is made from the test thread; serve then leaves its loop, closes the
    // connection, and join returns.
    g_main_loop_quit(loop_);
    thread_.join();
  }

  // Stores the value and announces it, as the portal does on a change.
  void set(std::uint32_t scheme) {
    // scheme_ is atomic because answer reads it on the portal's thread.
    scheme_ = scheme;
    // The signal goes out even when the value is unchanged, which lets the test check that the
    // window ignores repeated values.
    announce(APPEARANCE, "color-scheme", scheme);
  }

  void announce(const char* space, const char* key, std::uint32_t value) {
    g_dbus_connection_emit_signal(
        connection_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
        "SettingChanged", g_variant_new("(ssv)", space, key, g_variant_new_uint32(value)), nullptr);
    // The flush puts the signal on the bus before the caller starts waiting for the window's
    // event.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

  int reads() const { return reads_; }

 private:
  void serve(std::promise<bool>& ready) {
    // Pushing a fresh context as this thread's default makes the connection dispatch its method
    // calls on this thread, apart from GTK's main loop.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own to the session bus address, made with the flags for a message bus,
    // rather than the process's shared bus connection, so it owns the name separately.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    bool owned = false;
    if (connection_) {
      // Read is always declared, while ReadOne is declared only for a portal of version 2; GDBus
      // rejects calls to undeclared methods before they reach answer.
      const std::string xml =
          std::string(R"(<node><interface name="org.freedesktop.portal.Settings">
          <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
            <arg type="v" direction="out"/></method>)") +
          (with_read_one_ ? R"(<method name="ReadOne">
            <arg type="s" direction="in"/><arg type="s" direction="in"/>
            <arg type="v" direction="out"/></method>)"
                          : "") +
          R"(<signal name="SettingChanged"><arg type="s"/><arg type="s"/>
            <arg type="v"/></signal></interface></node>)";
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
      // One static vtable serves every instance and the user data `self` picks the instance; the
      // unary + turns the capture-free lambda into a plain function pointer.
      static const GDBusInterfaceVTable vtable = {
          +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
            static_cast<StandInPortal*>(self)->answer(method, parameters, invocation);
          },
          nullptr,
          nullptr,
          {}};
      // The registration passes `this` as user data, which stays valid because the destructor
      // joins the thread only after serve has closed the connection.
      g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                        node->interfaces[0], &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      // A null reply, with no bus or a failed call, leaves `owned` false.
      if (reply) {
        std::uint32_t result = 0;
        g_variant_get(reply, "(u)", &result);
        owned = result == 1;  // the primary owner
        g_variant_unref(reply);
      }
    }
    ready.set_value(owned);
    g_main_loop_run(loop_);
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  void answer(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const char* space = nullptr;
    const char* key = nullptr;
    // The "&s" format borrows both strings from `parameters`, so they are valid only during this
    // call.
    g_variant_get(parameters, "(&s&s)", &space, &key);
    if (std::string(space) != APPEARANCE || std::string(key) != "color-scheme") {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
      return;
    }
    ++reads_;
    GVariant* value = g_variant_new_uint32(scheme_);
    // Read wraps the value once more, so its reply holds a variant in a variant, while ReadOne
    // holds one variant with the uint32; scheme 1 through Read, for example, answers <<uint32 1>>.
    if (std::string(method) == "Read") value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }

  std::atomic<std::uint32_t> scheme_;
  const bool with_read_one_;
  std::atomic<int> reads_{0};
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
};

// The theme events of one window, in order. The record lives as long as the
// window: windows outlive their tests here.
class ThemeEvents {
 public:
  // The handler holds a copy of the shared_ptr, so the record lives as long as the handler does;
  // non-theme events are ignored.
  static std::shared_ptr<ThemeEvents> of(const platform::Window& window) {
    auto events = std::make_shared<ThemeEvents>();
    window.on_window_event([events](const platform::WindowEvent& event) {
      if (const auto* changed = std::get_if<platform::ThemeChanged>(&event)) {
        std::lock_guard lock(events->mutex_);
        events->themes_.push_back(changed->theme);
      }
    });
    return events;
  }
  // Returns a copy under the lock, since the handler and the test may run on different threads.
  std::vector<Theme> themes() const {
    std::lock_guard lock(mutex_);
    return themes_;
  }
  bool wait_for(std::size_t count) const {
    // True once at least `count` events are recorded; wait_until gives up after its default
    // timeout.
    return wait_until([&] { return themes().size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Theme> themes_;
};

void set_gtk_prefers_dark(bool dark) {
  // GtkSettings belongs to the main thread, so the property is set there and the caller waits
  // until it is done.
  platform::gtk::run_on_main_and_wait([&] {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  });
}

TEST(ThemePortal, PortalPreferenceLeadsAndGtkSettingsFillsIn) {
  StandInPortal portal(1, true);  // prefers dark; GtkSettings says light
  auto window = build(page_window(unique_name("portal-theme"), "about:blank"));
  auto events = ThemeEvents::of(window);
  EXPECT_EQ(window.theme().value(), Theme::dark);
  EXPECT_GE(portal.reads(), 1);

  // Scheme 2 turns the window light, which is the first event.
  portal.set(2);
  ASSERT_TRUE(events->wait_for(1));
  EXPECT_EQ(window.theme().value(), Theme::light);
  // Another key of the appearance, and the same value again: no flip.
  portal.announce(APPEARANCE, "accent-color", 1);
  // Neither the accent-color key nor the repeated 2 adds an event, so the second event is the dark
  // from set(1); the full list checked below proves no extra event came.
  portal.set(2);
  portal.set(1);
  ASSERT_TRUE(events->wait_for(2));
  // No preference: GtkSettings decides, and its own changes count again.
  portal.set(0);
  // With no preference GtkSettings says light, giving the third event, and its switch to dark
  // gives the fourth.
  ASSERT_TRUE(events->wait_for(3));
  set_gtk_prefers_dark(true);
  ASSERT_TRUE(events->wait_for(4));
  // A stated preference outweighs GtkSettings.
  portal.set(2);
  ASSERT_TRUE(events->wait_for(5));
  EXPECT_EQ(events->themes(), (std::vector<Theme>{Theme::light, Theme::dark, Theme::light,
                                                  Theme::dark, Theme::light}));
  EXPECT_EQ(window.theme().value(), Theme::light);
  set_gtk_prefers_dark(false);
  set_gtk_prefers_dark(true);
  // While the portal states light, GtkSettings changes in either direction leave the theme light.
  EXPECT_EQ(window.theme().value(), Theme::light);
}

TEST(ThemePortal, OlderPortalWithReadOnly) {
  StandInPortal portal(1, false);
  auto window = build(page_window(unique_name("portal-read"), "about:blank"));
  EXPECT_EQ(window.theme().value(), Theme::dark);
  // ReadOne fails as an unknown method before reaching answer, so exactly one counted read shows
  // the window fell back to Read once.
  EXPECT_EQ(portal.reads(), 1) << "Read after ReadOne was unknown";
}

TEST(ThemePortal, WithoutAPortalGtkSettingsDecides) {
  auto window = build(page_window(unique_name("no-portal"), "about:blank"));
  // With no StandInPortal owning the name, the theme follows GtkSettings, checked before and after
  // its dark preference is set.
  EXPECT_EQ(window.theme().value(), Theme::light);
  set_gtk_prefers_dark(true);
  EXPECT_EQ(window.theme().value(), Theme::dark);
}

}  // namespace
}  // namespace gtk_test
