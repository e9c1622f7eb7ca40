#include "platform/gtk/shortcut_portal.hpp"

#include <unistd.h>

#include <atomic>
#include <optional>

#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/portal.hpp"

namespace platform::gtk {
namespace {

constexpr char SHORTCUTS_INTERFACE[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char REQUEST_INTERFACE[] = "org.freedesktop.portal.Request";
constexpr char SESSION_INTERFACE[] = "org.freedesktop.portal.Session";
constexpr char SHORTCUT_ID[] = "shortcut";
// The portal may ask the user first; past this, the request counts as refused.
constexpr guint ANSWER_TIMEOUT_MS = 120000;

constexpr char NOT_AVAILABLE[] = "global shortcuts are not available on this desktop";

std::string new_token() {
  static std::atomic<unsigned> counter{0};
  return "vq" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The object path of the request that a call with `token` creates.
std::string request_path(GDBusConnection* bus, const std::string& token) {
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
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = char(key[0] - 'A' + 'a');
  return text + key;
}

// Calls `method` of the portal and waits for the Response of the request it
// makes: the results on success, an error when the call fails, the portal
// says no or does not answer in time.
Result<GVariantPtr> request(GDBusConnection* bus, const char* method, GVariant* parameters,
                            const std::string& token) {
  GVariantPtr owned(g_variant_ref_sink(parameters));
  struct Answer {
    std::optional<guint32> response;
    GVariantPtr results;
    bool timed_out = false;
  } answer;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, PORTAL_BUS_NAME, REQUEST_INTERFACE, "Response", request_path(bus, token).c_str(),
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params,
         gpointer data) {
        guarded([&] {
          auto* answer = static_cast<Answer*>(data);
          guint32 response = 2;
          GVariant* results = nullptr;
          g_variant_get(params, "(u@a{sv})", &response, &results);
          answer->response = response;
          answer->results.reset(results);
        });
      },
      &answer, nullptr);
  GSource* timeout = g_timeout_source_new(ANSWER_TIMEOUT_MS);
  g_source_set_callback(
      timeout,
      [](gpointer data) -> gboolean {
        static_cast<Answer*>(data)->timed_out = true;
        return G_SOURCE_REMOVE;
      },
      &answer, nullptr);
  g_source_attach(timeout, context);

  GError* raw_error = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, PORTAL_BUS_NAME, PORTAL_OBJECT_PATH, SHORTCUTS_INTERFACE, method, owned.get(),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  while (reply && !answer.response && !answer.timed_out) g_main_context_iteration(context, TRUE);

  g_source_destroy(timeout);
  g_source_unref(timeout);
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);

  if (!reply) return Error{std::string("the shortcut portal failed: ") + error->message};
  if (!answer.response) return Error{"the shortcut portal did not answer"};
  if (*answer.response != 0) return Error{"the desktop refused the shortcut"};
  return std::move(answer.results);
}

}  // namespace

Result<std::unique_ptr<PortalShortcut>> PortalShortcut::bind(
    const Shortcut& shortcut, const std::string& description,
    std::function<void(ShortcutState)> on_event) {
  assert_main_thread();
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (!bus) return Error{NOT_AVAILABLE};
  GVariantPtr version(g_dbus_connection_call_sync(
      bus.get(), PORTAL_BUS_NAME, PORTAL_OBJECT_PATH, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", SHORTCUTS_INTERFACE, "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  if (!version) return Error{NOT_AVAILABLE};

  std::unique_ptr<PortalShortcut> bound(new PortalShortcut());
  bound->bus_ = std::move(bus);
  bound->on_event_ = std::move(on_event);
  GDBusConnection* connection = bound->bus_.get();

  const std::string create_token = new_token();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token",
                        g_variant_new_string(create_token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token",
                        g_variant_new_string(new_token().c_str()));
  auto created =
      request(connection, "CreateSession", g_variant_new("(a{sv})", &options), create_token);
  if (!created) return created.error();
  const char* session = nullptr;
  if (!g_variant_lookup(created->get(), "session_handle", "&s", &session))
    return Error{"the shortcut portal opened no session"};
  bound->session_ = session;

  // Activations go to the main loop, for as long as this lives.
  bound->subscription_ = g_dbus_connection_signal_subscribe(
      connection, PORTAL_BUS_NAME, SHORTCUTS_INTERFACE, nullptr, PORTAL_OBJECT_PATH,
      bound->session_.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, &PortalShortcut::on_signal, bound.get(),
      nullptr);

  const std::string bind_token = new_token();
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description",
                        g_variant_new_string(description.c_str()));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                        g_variant_new_string(trigger_of(shortcut).c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", SHORTCUT_ID, &properties);
  GVariantBuilder bind_options;
  g_variant_builder_init(&bind_options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&bind_options, "{sv}", "handle_token",
                        g_variant_new_string(bind_token.c_str()));
  auto bound_reply = request(
      connection, "BindShortcuts",
      g_variant_new("(oa(sa{sv})sa{sv})", session, &shortcuts, "", &bind_options), bind_token);
  if (!bound_reply) return bound_reply.error();
  return bound;
}

PortalShortcut::~PortalShortcut() {
  if (!bus_) return;
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  if (!session_.empty())
    g_dbus_connection_call(bus_.get(), PORTAL_BUS_NAME, session_.c_str(), SESSION_INTERFACE,
                           "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
}

void PortalShortcut::on_signal(GDBusConnection*, const char*, const char*, const char*,
                               const char* signal, GVariant* parameters, gpointer data) {
  guarded([&] {
    auto* self = static_cast<PortalShortcut*>(data);
    const char* id = nullptr;
    g_variant_get_child(parameters, 1, "&s", &id);
    if (!id || std::string(id) != SHORTCUT_ID) return;
    if (std::string(signal) == "Activated")
      self->on_event_(ShortcutState::pressed);
    else if (std::string(signal) == "Deactivated")
      self->on_event_(ShortcutState::released);
  });
}

}  // namespace platform::gtk
