/*
 * Carries command calls and events between the UI process and a page over WebKit user messages.
 * receive_page_message checks an invoke message's shape and works out which URL the calling
 * document may speak for. It then parses the arguments within the page JSON limits and hands a
 * CommandCall to the route. A shared PendingReply answers the message once, from whichever thread
 * the responder settles on. send_event_to_page posts an event without asking for a reply.
 */
#include "platform/gtk/page_channel.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/command_call.hpp"
#include "platform/core/events.hpp"
#include "platform/gtk/app_scheme.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_json.hpp"
#include "platform/gtk/page_messages.hpp"
#include "platform/url/url.hpp"

namespace platform::gtk {
namespace {

namespace messages = page_messages;

// The URL that a calling document speaks for: its own, when its origin is
// that URL's. A document with an opaque origin (sandboxed, data:) or one it
// inherited from another document (about:blank, about:srcdoc) speaks for
// none, whatever its URL says.
std::string speaking_url(const char* url, std::string_view origin) {
  // An app-scheme page speaks for its URL only when the reported origin is exactly APP_ORIGIN.
  if (is_app_page(url)) return origin == APP_ORIGIN ? url : "";
  auto parsed = url::Url::parse(url);
  if (!parsed) return "";
  const url::Origin own = parsed->origin();
  return !own.opaque && own.serialize() == origin ? url : "";
}

std::string to_json_text(const Json& value) {
  // Invalid UTF-8 is replaced instead of throwing, so a page's bad string cannot abort a reply.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The page's pending promise. A call whose responder goes away unsettled is
// answered with a rejection, so that no page waits forever.
class PendingReply {
 public:
  explicit PendingReply(WebKitUserMessage* message) : message_(retain(message)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    // The message is still held only if send never ran.
    if (message_) send(false, Json("the command was dropped without an answer"));
  }

  void send(bool resolved, const Json& value) {
    // Takes the message out of message_, so the destructor no longer rejects; the shared_ptr
    // carries it to the main thread, where the reply is sent.
    std::shared_ptr<WebKitUserMessage> message(message_.release(), GObjectUnref{});
    run_on_main([message, resolved, text = to_json_text(value)] {
      webkit_user_message_send_reply(
          message.get(), webkit_user_message_new(
                             messages::INVOKE_REPLY,
                             g_variant_new(messages::INVOKE_REPLY_FORMAT, resolved, text.c_str())));
    });
  }

 private:
  GObjectPtr<WebKitUserMessage> message_;
};

}  // namespace

bool receive_page_message(WebKitUserMessage* message, App& app, const std::string& window_label,
                          const CommandRoute& route) {
  assert_main_thread();
  if (g_strcmp0(webkit_user_message_get_name(message), messages::INVOKE) != 0) return false;
  // Shared between the responder and the error paths below; whichever drops the last reference
  // without sending triggers the rejection.
  auto reply = std::make_shared<PendingReply>(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::INVOKE_FORMAT))) {
    reply->send(false, Json("malformed command call"));
    return true;
  }
  const char* name = nullptr;
  const char* args_json = nullptr;
  const char* url = nullptr;
  const char* origin = nullptr;
  g_variant_get(parameters, "(&s&s&s&s)", &name, &args_json, &url, &origin);
  // An empty result means the call carries no page URL, and local_page is judged on that empty
  // string.
  const std::string page_url = speaking_url(url, origin);
  auto args = parse_page_json(args_json);
  if (!args) {
    reply->send(false, Json(args.error().message));
    return true;
  }
  CommandCall call{.name = name,
                   .args = std::move(args.value()),
                   .window_label = window_label,
                   .page_url = page_url,
                   .responder = std::make_shared<Responder>(
                       [reply](bool resolved, const Json& value) { reply->send(resolved, value); }),
                   .local_page = is_app_page(page_url)};
  route(app, std::move(call));
  return true;
}

void send_event_to_page(WebKitWebView* view, const Event& event) {
  assert_main_thread();
  std::string payload = to_json_text(event.payload);
  webkit_web_view_send_message_to_page(
      view,
      webkit_user_message_new(messages::EVENT, g_variant_new(messages::EVENT_FORMAT,
                                                             event.name.c_str(), payload.c_str())),
      nullptr, nullptr, nullptr);
}

}  // namespace platform::gtk
