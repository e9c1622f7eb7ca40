#pragma once

// URL patterns of the URL Pattern Standard: "https://*.example.com/*" and the
// like, compiled once and matched against URLs.
// https://urlpattern.spec.whatwg.org/

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/url/url.hpp"

namespace platform::url {

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
// An absent member is std::nullopt; an empty string is a given, empty value.
// The braces let an init be written with designated initializers alone.
struct UrlPatternInit {
  std::optional<std::string> protocol{}, username{}, password{}, hostname{}, port{}, pathname{},
      search{}, hash{}, base_url{};

  friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternoptions
struct UrlPatternOptions {
  bool ignore_case = false;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterncomponentresult
struct UrlPatternComponentResult {
  std::string input;
  // A group that took no part in the match is std::nullopt (undefined in a
  // browser).
  std::map<std::string, std::optional<std::string>> groups;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult
struct UrlPatternResult {
  // The input string and the base URL string, as given; a URL record is
  // given as its serialization, and an init has no string form, so it leaves
  // the list empty.
  std::vector<std::string> inputs;
  UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

// The constructor string parser: "https://*.example.com/*" -> an init.
// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
// With a base URL, the base is set as the init's base_url; without one, a
// string that names no protocol is an error, as for the URLPattern
// constructor.
Result<UrlPatternInit> parse_url_pattern_string(std::string_view input,
                                                std::optional<std::string_view> base_url = {});

// A compiled URL pattern. Copies share the compiled state, and every const
// member may be called from several threads at once. Input that is not UTF-8
// is read with U+FFFD for each ill-formed sequence, as a browser's string
// conversion does.
class UrlPattern {
 public:
  // https://urlpattern.spec.whatwg.org/#url-pattern-create
  static Result<UrlPattern> create(const UrlPatternInit& init, UrlPatternOptions options = {});
  static Result<UrlPattern> create(std::string_view input,
                                   std::optional<std::string_view> base_url = {},
                                   UrlPatternOptions options = {});

  // https://urlpattern.spec.whatwg.org/#url-pattern-match: test() is whether
  // there is a match, exec() the match itself. An input that does not parse
  // matches nothing.
  bool test(const Url& url) const;
  bool test(std::string_view input, std::optional<std::string_view> base_url = {}) const;
  bool test(const UrlPatternInit& input) const;
  std::optional<UrlPatternResult> exec(const Url& url) const;
  std::optional<UrlPatternResult> exec(std::string_view input,
                                       std::optional<std::string_view> base_url = {}) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  // The component pattern strings, as the standard's getters give them.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;

  // Whether any component has a group with a regular expression of its own.
  bool has_regexp_groups() const;

  struct Compiled;

 private:
  explicit UrlPattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace platform::url
