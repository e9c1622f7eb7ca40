#include "network/health_check.hpp"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

#include "lib/log.hpp"
#include "platform/url/url.hpp"

namespace shell {
namespace {

std::string decimal(std::uint16_t value) {
  char text[8];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Follows the response heads as libcurl hands them over and stops the
// transfer once the final one is complete, before any of its body: an
// endless body must not turn a status into a time-out. Redirects are final
// heads too; the caller follows them, so that libcurl never waits for the
// body of one before it goes on.
struct HeadWatch {
  std::optional<std::uint16_t> status;  // of the head being read
  std::string location;                 // its redirect target, as written
  std::optional<std::uint16_t> final_status;
  bool redirect = false;

  // False stops the transfer.
  bool on_line(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      status = parse_status(line);
      location.clear();
    } else if (starts_with_ignoring_case(line, "location:")) {
      line.remove_prefix(9);
      const auto first = line.find_first_not_of(" \t");
      const auto last = line.find_last_not_of(" \t\r\n");
      location = first == std::string_view::npos || last < first
                     ? std::string()
                     : std::string(line.substr(first, last - first + 1));
    } else if (line == "\r\n" || line == "\n") {
      if (!status || *status < 200) return true;  // interim
      final_status = status;
      redirect = *status >= 300 && *status < 400 && !location.empty();
      return false;
    }
    return true;
  }

  static std::optional<std::uint16_t> parse_status(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) return std::nullopt;
    std::uint16_t code = 0;
    const char* first = line.data() + space + 1;
    auto [end, error] = std::from_chars(first, first + 3, code);
    if (error != std::errc() || end != first + 3) return std::nullopt;
    return code;
  }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* watch) {
  const std::size_t length = size * count;
  return static_cast<HeadWatch*>(watch)->on_line({data, length}) ? length : 0;
}

// The body is never read.
std::size_t on_body(char*, std::size_t, std::size_t, void*) { return 0; }

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The URL to ask, when it is one of http or https: libcurl would also go to
// other schemes, on a redirect too. A redirect target is read against the
// URL that was asked, as a browser reads it.
std::optional<std::string> http_url(std::string_view text, std::string_view base = {}) {
  const auto parsed =
      base.empty() ? platform::url::Url::parse(text) : platform::url::Url::parse(text, base);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return std::nullopt;
  return parsed->href();
}

}  // namespace

std::optional<ServerStatus> fetch_server_status(const std::string& url) {
  return fetch_server_status(url, HEALTH_REQUEST_TIMEOUT);
}

std::optional<ServerStatus> fetch_server_status(const std::string& url, platform::Duration limit) {
  auto target = http_url(url);
  if (!target) return std::nullopt;

  init_curl_once();
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
  if (!curl) return std::nullopt;
  CURL* handle = curl.get();
  const bool configured =
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      // A proxy's answer to CONNECT is no response of the server.
      curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
  if (!configured) return std::nullopt;

  // One limit up to the final head, over every redirect.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (long redirects = 0;; ++redirects) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    HeadWatch watch;
    if (curl_easy_setopt(handle, CURLOPT_URL, target->c_str()) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &watch) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) != CURLE_OK)
      return std::nullopt;
    // Ends with an error when the watch stopped it at the final head.
    (void)curl_easy_perform(handle);
    if (!watch.final_status) return std::nullopt;
    if (!watch.redirect)
      return ServerStatus{*watch.final_status >= SERVER_ERROR_STATUS, *watch.final_status};
    if (redirects == MAX_HEALTH_REDIRECTS) return std::nullopt;
    target = http_url(watch.location, *target);
    if (!target) return std::nullopt;
  }
}

void run_health_check(platform::App& app, const std::string& url) {
  run_health_check(app, url, [](const std::string& u) { return fetch_server_status(u); });
}

void run_health_check(platform::App& app, const std::string& url, const StatusFetch& fetch) {
  bool confirmed = false;
  if (const auto first = fetch(url); first && first->server_error) {
    print_and_log("[vq-desktop] HTTP health check: server error " + decimal(first->status) +
                  " from " + url + " — confirming before surfacing");
    app.runtime().sleep_for(RECHECK_DELAY);
    if (const auto second = fetch(url); second && second->server_error) {
      print_and_log("[vq-desktop] HTTP health check: server error " + decimal(second->status) +
                    " confirmed on re-check");
      confirmed = true;
    }
  }
  (void)app.emit(confirmed ? SERVER_ERROR_EVENT : SERVER_OK_EVENT, nullptr);
}

}  // namespace shell
