#include "platform/url/url.hpp"

#include <string>

#include "platform/url/parser.hpp"

namespace platform::url {

std::string Origin::serialize() const {
  // https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
  if (opaque) return "null";
  std::string result = scheme + "://" + host;
  if (port) result += ":" + std::to_string(*port);
  return result;
}

Result<Url> Url::parse(std::string_view input, const Url* base) {
  return detail::Parser::parse(input, base);
}

Result<Url> Url::parse(std::string_view input, std::string_view base) {
  // As the URL constructor does: the base is parsed first, on its own.
  Result<Url> parsed_base = detail::Parser::parse(base, nullptr);
  if (!parsed_base) return Error{"invalid base URL: " + parsed_base.error().message};
  return detail::Parser::parse(input, &*parsed_base);
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href() const {
  // 1. Let output be url's scheme and U+003A (:) concatenated.
  std::string output = scheme_;
  output += ':';
  // 2. If url's host is non-null:
  if (host_) {
    // 1. Append "//" to output.
    output += "//";
    // 2. If url includes credentials: append the username, ":" and the
    // password if there is one, and "@".
    if (!username_.empty() || !password_.empty()) {
      output += username_;
      if (!password_.empty()) {
        output += ':';
        output += password_;
      }
      output += '@';
    }
    // 3. Append url's host, serialized, to output.
    output += *host_;
    // 4. If url's port is non-null, append ":" and the port.
    if (port_) {
      output += ':';
      output += std::to_string(*port_);
    }
  }
  // 3. If url's host is null, url does not have an opaque path, url's path's
  // size is greater than 1, and url's path[0] is the empty string, then append
  // "/." to output, so that the path cannot read as a host.
  if (!host_ && !opaque_path_ && path_.starts_with("//")) output += "/.";
  // 4. Append the result of URL path serializing url to output.
  output += path_;
  // 5. If url's query is non-null, append "?" and url's query to output.
  if (query_) {
    output += '?';
    output += *query_;
  }
  // 6. If url's fragment is non-null, append "#" and url's fragment to output.
  if (fragment_) {
    output += '#';
    output += *fragment_;
  }
  // 7. Return output.
  return output;
}

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const { return scheme_ + ":"; }

const std::string& Url::scheme() const { return scheme_; }

// https://url.spec.whatwg.org/#dom-url-username
std::string Url::username() const { return username_; }

// https://url.spec.whatwg.org/#dom-url-password
std::string Url::password() const { return password_; }

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host() const {
  if (!host_) return "";
  if (!port_) return *host_;
  return *host_ + ":" + std::to_string(*port_);
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string Url::hostname() const { return host_.value_or(""); }

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port() const { return port_ ? std::to_string(*port_) : ""; }

// https://url.spec.whatwg.org/#dom-url-pathname
std::string Url::pathname() const { return path_; }

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
  if (!query_ || query_->empty()) return "";
  return "?" + *query_;
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return "";
  return "#" + *fragment_;
}

bool Url::has_host() const { return host_.has_value(); }

const std::optional<std::string>& Url::query() const { return query_; }

const std::optional<std::string>& Url::fragment() const { return fragment_; }

std::optional<std::uint16_t> Url::port_number() const { return port_; }

std::optional<std::uint16_t> Url::port_or_default() const {
  return port_ ? port_ : default_port(scheme_);
}

// https://url.spec.whatwg.org/#concept-url-origin
Origin Url::origin() const {
  if (scheme_ == "blob") {
    // 1. There is no blob URL store here, so no blob URL entry.
    // 2. Let pathURL be the result of parsing the result of URL path serializing url.
    Result<Url> path_url = detail::Parser::parse(path_, nullptr);
    // 3-5. Its origin when it parses and its scheme is "http", "https" or
    // "file"; otherwise a new opaque origin.
    if (path_url && (path_url->scheme_ == "http" || path_url->scheme_ == "https" ||
                     path_url->scheme_ == "file")) {
      return path_url->origin();
    }
    return Origin{};
  }
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
      scheme_ == "wss") {
    // The tuple origin (url's scheme, host, port, null).
    return Origin{false, scheme_, host_.value_or(""), port_};
  }
  // "file" is left to the implementation: when in doubt, an opaque origin. So
  // is every other scheme.
  return Origin{};
}

// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> Url::default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace platform::url
