/*
 * Binds one global shortcut through the desktop portal as a chain of asynchronous steps on the
 * main loop. A version property read confirms the interface exists, CreateSession opens a session,
 * and BindShortcuts registers the trigger; done_ then receives ok or the first error. Each portal
 * request is answered by a Response signal on a predictable request path, which request subscribes
 * to and guards with a timeout. Activation signals for the session reach on_event_. The destructor
 * cancels pending calls, drops subscriptions and the timeout, and closes the session.
 */
#include "platform/gtk/shortcut_portal.hpp"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <utility>

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/portal.hpp"

namespace platform::gtk {
namespace {

constexpr char SHORTCUTS_INTERFACE[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char REQUEST_INTERFACE[] = "org.freedesktop.portal.Request";
constexpr char SESSION_INTERFACE[] = "org.freedesktop.portal.Session";
// The single shortcut's id within the session; activation signals for any other id are ignored.
constexpr char SHORTCUT_ID[] = "shortcut";
// The portal may ask the user first; past this, the request counts as refused.
constexpr guint ANSWER_TIMEOUT_MS = 120000;

constexpr char NOT_AVAILABLE[] = "global shortcuts are not available on this desktop";

std::string new_token() {
  static std::atomic<unsigned> counter{0};
  // The process id plus a per-process counter keeps tokens distinct across calls and across
  // instances running at once.
  return "vq" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The object path of the request that a call with `token` creates.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  // The portal names request objects after the caller's unique bus name, without its leading colon
  // and with dots as underscores; e.g. ':1.42' with token t gives .../request/1_42/t.
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without ':'
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(PORTAL_OBJECT_PATH) + "/request/" + sender + "/" + token;
}

// The trigger as the XDG shortcuts notation writes it: "SHIFT+LOGO+b".
std::string trigger_of(const Shortcut& shortcut) {
  std::string text;
  if (shortcut.modifiers.control) text += "CTRL+";
  if (shortcut.modifiers.alt) text += "ALT+";
  if (shortcut.modifiers.shift) text += "SHIFT+";
  if (shortcut.modifiers.super) text += "LOGO+";
  std::string key = key_name(shortcut.code);
  // A single capital letter is lowered, so a key named 'B' with shift and super becomes
  // 'SHIFT+LOGO+b'.
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = char(key[0] - 'A' + 'a');
  return text + key;
}

}  // namespace

std::unique_ptr<PortalShortcut> PortalShortcut::bind(const Shortcut& shortcut,
                                                     const std::string& description,
                                                     std::function<void(ShortcutState)> on_event,
                                                     ShortcutRegistered done) {
  assert_main_thread();
  // Built on the heap and returned even on failure, since the callbacks hold its address; done may
  // already have run with the error before bind returns.
  std::unique_ptr<PortalShortcut> self(new PortalShortcut());
  self->shortcut_ = shortcut;
  self->description_ = description;
  self->on_event_ = std::move(on_event);
  self->done_ = std::move(done);
  self->cancellable_ = adopt(g_cancellable_new());
  GError* raw_error = nullptr;
  // The connection GApplication already holds: no waiting here.
  self->bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (self->bus_)
    self->ask_version();
  else
    self->fail(Error{NOT_AVAILABLE});
  return self;
}

PortalShortcut::~PortalShortcut() {
  // Cancelling first makes every pending call's callback return early, before it could touch this
  // object.
  g_cancellable_cancel(cancellable_.get());
  if (timeout_source_) g_source_remove(timeout_source_);
  if (!bus_) return;
  if (response_subscription_)
    g_dbus_connection_signal_unsubscribe(bus_.get(), response_subscription_);
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  // A Close without a callback, so nothing runs after the object is gone.
  if (!session_.empty())
    g_dbus_connection_call(bus_.get(), PORTAL_BUS_NAME, session_.c_str(), SESSION_INTERFACE,
                           "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
}

// A portal without the interface has no version property.
void PortalShortcut::ask_version() {
  call("org.freedesktop.DBus.Properties", "Get",
       g_variant_new("(ss)", SHORTCUTS_INTERFACE, "version"), G_VARIANT_TYPE("(v)"),
       [](PortalShortcut& self, GVariantPtr reply, const GError*) {
         // Any failure, not only a missing property, counts as the interface being unavailable.
         if (!reply) return self.fail(Error{NOT_AVAILABLE});
         self.create_session();
       });
}

void PortalShortcut::call(const char* interface, const char* method, GVariant* parameters,
                          const GVariantType* reply_type, Replied replied) {
  struct Call {
    PortalShortcut* self;
    Replied replied;
  };
  g_dbus_connection_call(
      bus_.get(), PORTAL_BUS_NAME, PORTAL_OBJECT_PATH, interface, method, parameters, reply_type,
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // The Call record is freed whatever the outcome, including cancellation.
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        guarded([&] {
          GError* raw_error = nullptr;
          GVariantPtr reply(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
          GErrorPtr error(raw_error);
          // Cancelled on destruction: `self` is gone.
          if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
          call->replied(*call->self, std::move(reply), error.get());
        });
      },
      new Call{this, replied});
}

void PortalShortcut::create_session() {
  const std::string token = new_token();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  // A second fresh token names the session object; the first names the request that reports it.
  g_variant_builder_add(&options, "{sv}", "session_handle_token",
                        g_variant_new_string(new_token().c_str()));
  request("CreateSession", g_variant_new("(a{sv})", &options), token,
          [this](Result<GVariantPtr> created) {
            if (!created) return fail(created.error());
            const char* session = nullptr;
            if (!g_variant_lookup(created->get(), "session_handle", "&s", &session))
              return fail(Error{"the shortcut portal opened no session"});
            session_ = session;
            // Activations go to the main loop, for as long as this lives.
            subscription_ = g_dbus_connection_signal_subscribe(
                bus_.get(), PORTAL_BUS_NAME, SHORTCUTS_INTERFACE, nullptr, PORTAL_OBJECT_PATH,
                session_.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, &PortalShortcut::on_signal, this,
                nullptr);
            bind_shortcut();
          });
}

void PortalShortcut::bind_shortcut() {
  const std::string token = new_token();
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description",
                        g_variant_new_string(description_.c_str()));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                        g_variant_new_string(trigger_of(shortcut_).c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", SHORTCUT_ID, &properties);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  request("BindShortcuts",
          g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &shortcuts, "", &options), token,
          [this](Result<GVariantPtr> bound) {
            if (!bound) return fail(bound.error());
            // Success ends the chain; the session and its activation subscription stay for the
            // object's life.
            std::exchange(done_, nullptr)(ok());
          });
}

void PortalShortcut::fail(Error error) {
  // An unbound shortcut has no activations to deliver.
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  subscription_ = 0;
  std::exchange(done_, nullptr)(std::move(error));
}

void PortalShortcut::request(const char* method, GVariant* parameters, const std::string& token,
                             Answered answered) {
  // One request is in flight at a time: answered_ holds its continuation until settle takes it.
  answered_ = std::move(answered);
  // Subscribed before the call, so that no early Response is missed.
  response_subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), PORTAL_BUS_NAME, REQUEST_INTERFACE, "Response",
      request_path(bus_.get(), token).c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &PortalShortcut::on_response, this, nullptr);
  timeout_source_ = g_timeout_add(
      ANSWER_TIMEOUT_MS,
      [](gpointer data) -> gboolean {
        guarded([&] {
          auto* self = static_cast<PortalShortcut*>(data);
          // Cleared first because returning G_SOURCE_REMOVE already removes the source, so settle
          // must not remove it again.
          self->timeout_source_ = 0;
          self->settle(Error{"the shortcut portal did not answer"});
        });
        return G_SOURCE_REMOVE;
      },
      this);
  // On success the answer is the Response still to come.
  call(SHORTCUTS_INTERFACE, method, parameters, G_VARIANT_TYPE("(o)"),
       [](PortalShortcut& self, GVariantPtr reply, const GError* error) {
         // A failed call settles with its D-Bus error instead of waiting for the timeout.
         if (!reply)
           self.settle(Error{std::string("the shortcut portal failed: ") + error->message});
       });
}

void PortalShortcut::settle(Result<GVariantPtr> outcome) {
  // A late Response after a timeout, or a call error after a Response, finds answered_ empty and
  // is dropped.
  if (!answered_) return;
  g_dbus_connection_signal_unsubscribe(bus_.get(), response_subscription_);
  response_subscription_ = 0;
  if (timeout_source_) g_source_remove(timeout_source_);
  timeout_source_ = 0;
  std::exchange(answered_, nullptr)(std::move(outcome));
}

void PortalShortcut::on_response(GDBusConnection*, const char*, const char*, const char*,
                                 const char*, GVariant* parameters, gpointer data) {
  guarded([&] {
    // Any non-zero code (1 cancelled by the user, 2 other) is reported as a refusal.
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    // Owned here so the results dictionary is released whichever way settle goes.
    GVariantPtr owned(results);
    auto* self = static_cast<PortalShortcut*>(data);
    if (response != 0) return self->settle(Error{"the desktop refused the shortcut"});
    self->settle(std::move(owned));
  });
}

void PortalShortcut::on_signal(GDBusConnection*, const char*, const char*, const char*,
                               const char* signal, GVariant* parameters, gpointer data) {
  guarded([&] {
    auto* self = static_cast<PortalShortcut*>(data);
    const char* id = nullptr;
    // The shortcut id is the signal's second argument, after the session handle.
    g_variant_get_child(parameters, 1, "&s", &id);
    if (!id || std::string(id) != SHORTCUT_ID) return;
    // Activated maps to pressed and Deactivated to released; other signals on the session are
    // ignored.
    if (std::string(signal) == "Activated")
      self->on_event_(ShortcutState::pressed);
    else if (std::string(signal) == "Deactivated")
      self->on_event_(ShortcutState::released);
  });
}

}  // namespace platform::gtk
