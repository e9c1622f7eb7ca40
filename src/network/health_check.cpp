#include "network/health_check.hpp"

#include <libsoup/soup.h>

#include <charconv>
#include <memory>
#include <string_view>

#include "lib/log.hpp"
#include "platform/base/json.hpp"
#include "platform/url/url.hpp"

namespace shell {
namespace {

std::string decimal(std::uint16_t value) {
  char text[8];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

// HTTP's redirects; 300, 304, 305 and 306 are answers in their own right.
bool is_followed_redirect(unsigned code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// The URL to ask, when it is one of http or https. A redirect target is read
// against the URL that was asked, as a browser reads it.
std::optional<std::string> http_url(std::string_view text, std::string_view base = {}) {
  const auto parsed =
      base.empty() ? platform::url::Url::parse(text) : platform::url::Url::parse(text, base);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return std::nullopt;
  return parsed->href();
}

// One exchange on a main context of this thread's own: the response head,
// or nothing once `cancel` fires (the deadline) or the exchange fails.
struct Exchange {
  GMainContext* context;
  GCancellable* cancellable;
  Owned<SoupMessage> message;
  bool done = false;
  bool answered = false;

  static void on_sent(GObject* session, GAsyncResult* result, gpointer data) {
    auto& self = *static_cast<Exchange*>(data);
    GError* error = nullptr;
    if (GInputStream* body = soup_session_send_finish(SOUP_SESSION(session), result, &error)) {
      // The body is never read: closing drops the connection with it.
      g_input_stream_close(body, self.cancellable, nullptr);
      g_object_unref(body);
      self.answered = true;
    }
    if (error) g_error_free(error);
    self.done = true;
    g_main_context_wakeup(self.context);
  }
};

gboolean on_deadline(gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<ServerStatus> fetch_server_status(const std::string& url) {
  return fetch_server_status(url, HEALTH_REQUEST_TIMEOUT);
}

std::optional<ServerStatus> fetch_server_status(const std::string& url, platform::Duration limit) {
  auto target = http_url(url);
  if (!target) return std::nullopt;

  // The session and its connections belong to this call's own context: the
  // calling worker runs it until the head is there, nobody else touches it.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::optional<ServerStatus> outcome;
  {
    // Redirects are followed here, not by the session, so that the body of
    // a redirect is never waited for and its target is checked first.
    const Owned<SoupSession> session(soup_session_new());
    const Owned<GCancellable> cancellable(g_cancellable_new());
    // One limit up to the final head, over every redirect.
    GSource* deadline = g_timeout_source_new(
        static_cast<guint>(std::chrono::ceil<std::chrono::milliseconds>(limit).count()));
    g_source_set_callback(deadline, on_deadline, cancellable.get(), nullptr);
    g_source_attach(deadline, context);

    for (long redirects = 0; target; ++redirects) {
      Exchange exchange{context, cancellable.get(),
                        Owned<SoupMessage>(soup_message_new("GET", target->c_str()))};
      if (!exchange.message) break;
      soup_message_add_flags(exchange.message.get(), SOUP_MESSAGE_NO_REDIRECT);
      soup_session_send_async(session.get(), exchange.message.get(), G_PRIORITY_DEFAULT,
                              cancellable.get(), Exchange::on_sent, &exchange);
      while (!exchange.done) g_main_context_iteration(context, TRUE);
      if (!exchange.answered) break;

      const unsigned status = soup_message_get_status(exchange.message.get());
      const char* location = soup_message_headers_get_one(
          soup_message_get_response_headers(exchange.message.get()), "Location");
      if (!is_followed_redirect(status) || !location || !*location) {
        outcome = ServerStatus{status >= SERVER_ERROR_STATUS, static_cast<std::uint16_t>(status)};
        break;
      }
      if (redirects == MAX_HEALTH_REDIRECTS) break;
      target = http_url(location, *target);
    }
    g_source_destroy(deadline);
    g_source_unref(deadline);
  }
  // Whatever the session left pending (its connections' closing) ends here.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return outcome;
}

platform::Task<> run_health_check(platform::App& app, std::string url) {
  return run_health_check(app, std::move(url),
                          [](const std::string& u) { return fetch_server_status(u); });
}

platform::Task<> run_health_check(platform::App& app, std::string url, StatusFetch fetch) {
  bool confirmed = false;
  if (const auto first = fetch(url); first && first->server_error) {
    print_and_log("[vq-desktop] HTTP health check: server error " + decimal(first->status) +
                  " from " + url + " — confirming before surfacing");
    co_await app.runtime().sleep_for(RECHECK_DELAY);
    if (const auto second = fetch(url); second && second->server_error) {
      print_and_log("[vq-desktop] HTTP health check: server error " + decimal(second->status) +
                    " confirmed on re-check");
      confirmed = true;
    }
  }
  (void)app.emit(confirmed ? SERVER_ERROR_EVENT : SERVER_OK_EVENT, nullptr);
}

}  // namespace shell
