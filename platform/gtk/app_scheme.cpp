/*
 * Serves the embedded assets to WebKit under the app scheme. Each request's URI is parsed, and
 * only the host localhost maps to an asset path. An asset found there is returned with a content
 * type guessed from its extension. HTML pages additionally get a Content-Security-Policy built
 * from the configured policy and the page's script hashes. Anything else gets a plain 404.
 * Registration also marks the scheme secure and display-isolated.
 */
#include "platform/gtk/app_scheme.hpp"

#include <libsoup/soup.h>

#include <vector>

#include "platform/gtk/csp.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

struct FileType {
  std::string_view extension;
  const char* content_type;
};

// Extensions are matched as path suffixes in table order; "/app.min.js" is served as
// text/javascript.
constexpr FileType FILE_TYPES[] = {
    {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
    {".svg", "image/svg+xml"}, {".png", "image/png"},      {".json", "application/json"},
};

const char* content_type_of(std::string_view path) {
  for (const auto& type : FILE_TYPES)
    if (path.ends_with(type.extension)) return type.content_type;
  // An unlisted extension, or a path with none, is served as raw bytes.
  return "application/octet-stream";
}

GInputStream* stream_of(std::vector<std::uint8_t> bytes) {
  // The vector moves to the heap and is freed by the GBytes free function when the last reference
  // goes. This keeps the bytes alive as long as the stream.
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer vector) { delete static_cast<std::vector<std::uint8_t>*>(vector); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  // The stream keeps its own reference to the bytes.
  g_bytes_unref(data);
  return stream;
}

void respond(WebKitURISchemeRequest* request, int status, const char* reason,
             const char* content_type, std::vector<std::uint8_t> body,
             const std::string& policy = {}) {
  // The length is taken before the body is moved into the stream.
  const gint64 length = static_cast<gint64>(body.size());
  GObjectPtr<GInputStream> stream(stream_of(std::move(body)));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  // The content type is both set on the response and repeated in the headers, because the header
  // set passed below is what the response carries.
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  // An empty policy sends no CSP header at all.
  if (!policy.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, const AppContext& context) {
  assert_main_thread();
  // Only app://localhost names the embedded files.
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr),
      &g_uri_unref);
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string path;
  // A URI that fails to parse, or has another or missing host, leaves `bytes` empty and gets a
  // 404; g_strcmp0 also accepts a null host.
  if (uri && g_strcmp0(g_uri_get_host(uri.get()), "localhost") == 0) {
    path = g_uri_get_path(uri.get());
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    bytes = context.assets.asset_lookup(path);
  }
  if (!bytes) {
    std::string_view text = "Not Found";
    respond(request, 404, "Not Found", "text/plain", {text.begin(), text.end()});
    return;
  }
  const char* type = content_type_of(path);
  std::string policy;
  // The policy is built only for HTML, and only when one is configured; other types carry no CSP.
  if (std::string_view(type) == "text/html" && !context.config.content_security_policy.empty()) {
    auto hashes = context.assets.page_script_hashes(path);
    policy = page_content_security_policy(context.config.content_security_policy, hashes);
  }
  respond(request, 200, "OK", type, std::move(*bytes), policy);
}

}  // namespace

std::string embedded_page_url(std::string_view path) {
  return std::string(APP_ORIGIN) + "/" + std::string(path);
}

bool is_app_page(std::string_view url) {
  // The host ends where the path starts: "app://localhost.other/" is not ours.
  return url.starts_with(std::string(APP_ORIGIN) + "/");
}

void register_app_scheme(WebKitWebContext* web_context, const AppContext& context) {
  assert_main_thread();
  webkit_web_context_register_uri_scheme(
      web_context, APP_SCHEME,
      [](WebKitURISchemeRequest* request, gpointer data) {
        guarded([&] { serve(request, *static_cast<const AppContext*>(data)); });
      },
      const_cast<AppContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Marking the scheme secure and display-isolated keeps its pages on a secure origin that only
  // pages of the same scheme may load or frame.
  webkit_security_manager_register_uri_scheme_as_secure(security, APP_SCHEME);
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, APP_SCHEME);
}

}  // namespace platform::gtk
