// The page API of every frame, in the web process. The UI process cannot
// tell which frame posted a message, so the caller's identity is attached
// here, where page script cannot reach it: the URL and origin of the
// document that made the call, read in a script world of our own at call
// time. The frame's loader URI is no such thing: it follows a navigation
// that has only started, and a navigation that never commits (a 204, a
// failure) would lend its target's rights to the document that stays.
#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/page_messages.hpp"

namespace platform::gtk {
namespace {

namespace messages = page_messages;

constexpr char DISPATCH_KEY[] = "desktop-page-events";
constexpr char CALLER_WORLD_NAME[] = "desktop-caller";

// Builds window.__DESKTOP__ around the native invoke, with the id of the
// web page (messages::PAGE_ID_EXPRESSION), and returns the function that
// hands an event to the document's listeners.
constexpr char BOOTSTRAP_SCRIPT[] = R"js((function (invokeNative, page) {
  'use strict';
  const P = Promise;
  const then = P.prototype.then;
  const listeners = new Map();
  let nextId = 1;
  // The promise is made here, where it costs least; the native side
  // settles it with the UI process's answer.
  function call(command, args) {
    return new P((resolve, reject) => { invokeNative(command, args, resolve, reject); });
  }
  // The UI process decides whether this page may hear events at all.
  function listen(event, handler) {
    if (typeof handler !== 'function')
      return P.reject(new TypeError('the listener must be a function'));
    const name = String(event);
    return then.call(call('event.listen', { event: name }), () => {
      const id = nextId++;
      listeners.set(id, { event: name, handler });
      return function unlisten() { listeners.delete(id); };
    });
  }
  function invoke(command, args) {
    return call(String(command), args === undefined ? {} : args);
  }
  window.__DESKTOP__ = { event: { listen }, core: { invoke } };
  Object.defineProperty(window.__DESKTOP__, 'page', { value: page });
  return function dispatch(event, payload) {
    for (const entry of Array.from(listeners.values())) {
      if (entry.event !== event) continue;
      try { entry.handler({ event, payload }); } catch (error) { console.error(error); }
    }
  };
}))js";

// The caller world's own property that answers who the window is. Own
// properties come before the named elements of a document, and no page
// script runs in that world to define one.
constexpr char IDENTITY_NAME[] = "desktopCaller";

// Runs once per window in the caller world: stores the token of the page
// API installed with this window, and how to read the window's document URL
// and origin. The URL getter is taken from the prototype, since a named
// element can shadow `document.URL` itself.
constexpr char IDENTITY_INSTALLER[] = R"js((function (name, token) {
  'use strict';
  const urlOf = Object.getOwnPropertyDescriptor(Document.prototype, 'URL').get;
  const apply = Reflect.apply;
  Object.defineProperty(globalThis, name, {
    configurable: true,
    value: () => [token, apply(urlOf, document, []), self.origin],
  });
}))js";

WebKitWebExtension* the_extension = nullptr;
WebKitScriptWorld* caller_world = nullptr;
// Tokens stay below 2^53, exact as JS numbers.
std::uint64_t last_install = 0;

// Kept on the WebKitWebPage: the event dispatch of its top frame's document.
struct PageEvents {
  GObjectPtr<JSCValue> dispatch;
};

// The data of one document's native invoke.
struct Binding {
  std::uint64_t token = 0;
  guint64 page_id = 0;
  GWeakRef frame;
  ~Binding() { g_weak_ref_clear(&frame); }
};

struct PendingCall {
  GObjectPtr<JSCValue> resolve;
  GObjectPtr<JSCValue> reject;
};

// The calling document's own URL and serialized origin.
struct Caller {
  std::string url;
  std::string origin;
};

// The committed document of `frame` as the caller world sees it, when the
// page API with `token` was installed for that document's window. None for
// a kept reference whose frame moved on, to a document that runs script or
// to one that runs none (it never installs an API, so its window carries
// no token).
std::optional<Caller> committed_caller(WebKitFrame* frame, std::uint64_t token) {
  GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, caller_world));
  if (!context) return std::nullopt;
  // Looked up, not evaluated: a call should not compile a script.
  GObjectPtr<JSCValue> reader(jsc_context_get_value(context.get(), IDENTITY_NAME));
  if (!reader || !jsc_value_is_function(reader.get())) {
    jsc_context_clear_exception(context.get());
    return std::nullopt;
  }
  GObjectPtr<JSCValue> identity(jsc_value_function_call(reader.get(), G_TYPE_NONE));
  const bool thrown = jsc_context_get_exception(context.get()) != nullptr;
  jsc_context_clear_exception(context.get());
  if (thrown || !identity || !jsc_value_is_array(identity.get())) return std::nullopt;
  auto at = [&](guint index) {
    return GObjectPtr<JSCValue>(jsc_value_object_get_property_at_index(identity.get(), index));
  };
  auto installed = at(0), url = at(1), origin = at(2);
  if (!installed || !jsc_value_is_number(installed.get()) ||
      jsc_value_to_double(installed.get()) != static_cast<double>(token))
    return std::nullopt;
  if (!url || !jsc_value_is_string(url.get()) || !origin || !jsc_value_is_string(origin.get()))
    return std::nullopt;
  GCharPtr url_text(jsc_value_to_string(url.get()));
  GCharPtr origin_text(jsc_value_to_string(origin.get()));
  return Caller{url_text.get(), origin_text.get()};
}

// Gives the window of `frame`'s current document its identity in the
// caller world; false when that failed.
bool install_identity(WebKitFrame* frame, std::uint64_t token) {
  GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, caller_world));
  if (!context) return false;
  GObjectPtr<JSCValue> installer(jsc_context_evaluate(context.get(), IDENTITY_INSTALLER, -1));
  GObjectPtr<JSCValue> result;
  if (installer && jsc_value_is_function(installer.get()))
    result.reset(jsc_value_function_call(installer.get(), G_TYPE_STRING, IDENTITY_NAME,
                                         G_TYPE_DOUBLE, static_cast<double>(token), G_TYPE_NONE));
  const bool thrown = jsc_context_get_exception(context.get()) != nullptr;
  if (thrown)
    g_warning("page API identity not installed: %s",
              jsc_exception_get_message(jsc_context_get_exception(context.get())));
  jsc_context_clear_exception(context.get());
  return installer && !thrown;
}

void call_with(JSCValue* function, JSCValue* argument) {
  GObjectPtr<JSCValue> result(
      jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE));
  jsc_context_clear_exception(jsc_value_get_context(function));
}

void reject_with(JSCValue* reject, const char* reason) {
  GObjectPtr<JSCValue> text(jsc_value_new_string(jsc_value_get_context(reject), reason));
  call_with(reject, text.get());
}

void on_invoke_reply(GObject* source, GAsyncResult* result, gpointer data) {
  guarded([&] {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    JSCContext* context = jsc_value_get_context(call->resolve.get());
    GError* raw_error = nullptr;
    GObjectPtr<WebKitUserMessage> reply(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &raw_error));
    GErrorPtr error(raw_error);
    GVariant* parameters = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
    if (!parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::INVOKE_REPLY_FORMAT))) {
      return reject_with(call->reject.get(),
                         error ? error->message : "the command channel gave no answer");
    }
    gboolean resolved = FALSE;
    const char* json = nullptr;
    g_variant_get(parameters, "(b&s)", &resolved, &json);
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, json));
    jsc_context_clear_exception(context);
    if (!value) value.reset(jsc_value_new_null(context));
    call_with(resolved ? call->resolve.get() : call->reject.get(), value.get());
  });
}

void invoke_from_page(JSCValue* command, JSCValue* args, JSCValue* resolve, JSCValue* reject,
                      gpointer data) {
  guarded([&] {
    auto* binding = static_cast<Binding*>(data);
    JSCContext* context = jsc_context_get_current();
    // Serialized first: a getter of the arguments runs page code.
    GCharPtr args_json(jsc_value_to_json(args, 0));
    jsc_context_clear_exception(context);
    if (!args_json) return reject_with(reject, "command arguments must be JSON");
    GCharPtr name(jsc_value_to_string(command));
    jsc_context_clear_exception(context);
    if (!name) return reject_with(reject, "invalid command name");

    // Read now, after the page code above: a reference kept from an earlier
    // document of the frame, or of a frame that is gone, would otherwise
    // speak for whatever the frame shows now.
    GObjectPtr<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(&binding->frame)));
    auto caller = frame ? committed_caller(frame.get(), binding->token) : std::nullopt;
    if (!caller)
      return reject_with(reject, "the calling document is no longer loaded in its frame");
    // document.open() gives an about:blank document its writer's URL, while
    // the frame's loader still says about:blank: the origin is inherited
    // all the same, and the document speaks as about:blank.
    const char* loaded = webkit_frame_get_uri(frame.get());
    if (loaded && g_str_has_prefix(loaded, "about:")) caller->url = loaded;
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, binding->page_id);
    if (!page) return reject_with(reject, "the calling page is gone");

    auto* call = new PendingCall{retain(resolve), retain(reject)};
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(messages::INVOKE,
                                g_variant_new(messages::INVOKE_FORMAT, name.get(), args_json.get(),
                                              caller->url.c_str(), caller->origin.c_str())),
        nullptr, on_invoke_reply, call);
  });
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  guarded([&] {
    const bool top = webkit_frame_is_main_frame(frame);
    if (top) g_object_set_data(G_OBJECT(page), DISPATCH_KEY, nullptr);
    const std::uint64_t token = ++last_install;
    // Without its identity the window gets no API: its calls could not be
    // told apart from those of the frame's later documents.
    if (!install_identity(frame, token)) return;
    GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    auto* binding = new Binding;
    binding->token = token;
    binding->page_id = webkit_web_page_get_id(page);
    g_weak_ref_init(&binding->frame, frame);

    GObjectPtr<JSCValue> native_invoke(jsc_value_new_function(
        context.get(), nullptr, G_CALLBACK(invoke_from_page), binding,
        [](gpointer data) { delete static_cast<Binding*>(data); }, G_TYPE_NONE, 4, JSC_TYPE_VALUE,
        JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    GObjectPtr<JSCValue> installer(jsc_context_evaluate(context.get(), BOOTSTRAP_SCRIPT, -1));
    GObjectPtr<JSCValue> dispatch(
        jsc_value_function_call(installer.get(), JSC_TYPE_VALUE, native_invoke.get(), G_TYPE_DOUBLE,
                                static_cast<double>(webkit_web_page_get_id(page)), G_TYPE_NONE));
    if (JSCException* exception = jsc_context_get_exception(context.get())) {
      g_warning("page API not installed: %s", jsc_exception_get_message(exception));
      jsc_context_clear_exception(context.get());
      return;
    }
    // Events go to the top frame's document only.
    if (top)
      g_object_set_data_full(G_OBJECT(page), DISPATCH_KEY, new PageEvents{std::move(dispatch)},
                             [](gpointer data) { delete static_cast<PageEvents*>(data); });
  });
}

gboolean on_message_to_page(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  return guarded([&]() -> gboolean {
    if (g_strcmp0(webkit_user_message_get_name(message), messages::EVENT) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::EVENT_FORMAT)))
      return TRUE;
    const char* name = nullptr;
    const char* payload_json = nullptr;
    g_variant_get(parameters, "(&s&s)", &name, &payload_json);
    auto* events = static_cast<PageEvents*>(g_object_get_data(G_OBJECT(page), DISPATCH_KEY));
    if (!events || !events->dispatch) return TRUE;
    JSCContext* context = jsc_value_get_context(events->dispatch.get());
    GObjectPtr<JSCValue> payload(jsc_value_new_from_json(context, payload_json));
    jsc_context_clear_exception(context);
    if (!payload) payload.reset(jsc_value_new_null(context));
    GObjectPtr<JSCValue> result(jsc_value_function_call(
        events->dispatch.get(), G_TYPE_STRING, name, JSC_TYPE_VALUE, payload.get(), G_TYPE_NONE));
    jsc_context_clear_exception(context);
    return TRUE;
  });
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message_to_page), nullptr);
}

}  // namespace
}  // namespace platform::gtk

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  platform::gtk::the_extension = extension;
  platform::gtk::caller_world = webkit_script_world_new_with_name(platform::gtk::CALLER_WORLD_NAME);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(platform::gtk::on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(platform::gtk::on_page_created), nullptr);
}
