#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform::url {

namespace detail {
class Parser;
}

// An origin: a (scheme, host, port) tuple, or opaque.
struct Origin {
  bool opaque = true;
  std::string scheme;
  std::string host;  // serialized host
  std::optional<std::uint16_t> port;

  // "null" for an opaque origin.
  std::string serialize() const;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// A URL record of the WHATWG URL Standard. Parsing never throws; failure is
// an Error value.
class Url {
 public:
  // The input is UTF-8; bytes that are not read as U+FFFD, as a browser's
  // string conversion would. Resolves against base when given.
  static Result<Url> parse(std::string_view input, const Url* base = nullptr);
  // As the URL constructor: the base text is parsed first, and its failure
  // is the failure.
  static Result<Url> parse(std::string_view input, std::string_view base);

  // The standard's URL API getters.
  std::string href() const;
  std::string protocol() const;       // "https:"
  const std::string& scheme() const;  // "https"
  std::string username() const;
  std::string password() const;
  std::string host() const;      // hostname and ":port" when there is a port
  std::string hostname() const;  // "" when the host is null
  std::string port() const;      // "" when none
  std::string pathname() const;
  std::string search() const;  // "" for a null or an empty query
  std::string hash() const;    // "" for a null or an empty fragment

  // Present-but-empty versus absent.
  bool has_host() const;                               // host is not null (an empty host counts)
  const std::optional<std::string>& query() const;     // without the "?"
  const std::optional<std::string>& fragment() const;  // without the "#"
  std::optional<std::uint16_t> port_number() const;
  // The explicit port, else the scheme's default port.
  std::optional<std::uint16_t> port_or_default() const;

  Origin origin() const;

  // The special schemes' default ports: http and ws 80, https and wss 443, ftp 21.
  static std::optional<std::uint16_t> default_port(std::string_view scheme);

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class detail::Parser;
  Url() = default;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialized host; "" is the empty host
  std::optional<std::uint16_t> port_;
  // The serialized path: "/a/b" for the segments a and b, "" for none; or the
  // opaque path itself.
  std::string path_;
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace platform::url
