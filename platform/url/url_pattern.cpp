/*
 * Compiles URL patterns and matches URLs against them. A pattern string is tokenized, and
 * ConstructorStringParser splits it into a UrlPatternInit. An init record goes through
 * process_init in pattern mode, then each of the eight components is compiled into a Component
 * holding a regexp, its group names and a normalized pattern string. Compiled keeps the eight
 * components in the fixed order protocol, username, password, hostname, port, pathname, search,
 * hash. It is built once with make_shared and only read afterwards. test and exec turn their input
 * into eight values in that same order, through Url::parse or through process_init in url mode,
 * and run Compiled::match on them.
 */
#include "platform/url/url_pattern.hpp"

#include <array>
#include <utility>

#include "platform/url/host.hpp"
#include "platform/url/parser.hpp"
#include "platform/url/percent_encoding.hpp"
#include "platform/url/url_pattern_parser.hpp"
#include "platform/url/url_pattern_regexp.hpp"

namespace platform::url {

namespace {

using detail::EncodeSet;
using detail::EOF_CODE_POINT;
using detail::Part;
using detail::PartType;
using detail::PatternOptions;
using detail::Regexp;
using detail::Token;
using detail::TokenType;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Text as a browser would hand it over, as scalar values: each ill-formed
// UTF-8 sequence reads as U+FFFD.
std::string scalar_values(std::string_view text) {
  // Well-formed input is returned as it is, with no round trip. Otherwise decoding turns each
  // ill-formed sequence into U+FFFD and re-encoding writes it as the bytes EF BF BD, so "a\xFFb"
  // becomes "a\xEF\xBF\xBDb".
  if (detail::is_valid_utf8(text)) return std::string(text);
  return detail::utf8_encode(detail::utf8_decode(text));
}

// A null value stays null, so a component that was not given is kept apart from one that was given
// as empty.
std::optional<std::string> scalar_values(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return scalar_values(std::string_view(*text));
}

// The braces fill the fields by position, so this order must follow the order in which
// UrlPatternInit takes its fields; base_url is cleaned as well.
UrlPatternInit scalar_values(const UrlPatternInit& init) {
  return {scalar_values(init.protocol), scalar_values(init.username), scalar_values(init.password),
          scalar_values(init.hostname), scalar_values(init.port),     scalar_values(init.pathname),
          scalar_values(init.search),   scalar_values(init.hash),     scalar_values(init.base_url)};
}

// The code points of the value without ASCII tab or newline, which the basic
// URL parser removes before it starts.
std::u32string parser_input(std::string_view value) {
  // Ill-formed bytes become U+FFFD first. Tab, LF and CR are then removed anywhere in the value,
  // not only at its ends, so "a\tb" reads as "ab".
  std::u32string input = detail::utf8_decode(value);
  std::erase_if(input, detail::is_ascii_tab_or_newline);
  return input;
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view segment) {
  // Only lengths from 2 ("..") to 6 ("%2e%2e") can match, so other lengths are rejected before the
  // copy. Lowercasing lets "%2E." and ".%2E" match too.
  if (segment.size() < 2 || segment.size() > 6) return false;
  std::string lower(segment);
  for (char& c : lower) c = static_cast<char>(detail::ascii_lowercase(c));
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// The encoding callbacks: each runs one fixed piece of a pattern through the
// URL parser's rules for its component, on the dummy URL
// "https://dummy.invalid/" where the standard uses one. Our parser has no
// state override, so the states are written out here.
// https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Result<std::string> canonicalize_protocol(std::string_view value) {
  // An empty protocol is left empty, without being parsed.
  if (value.empty()) return std::string();
  // The suffix makes the parser read value as a scheme. If the whole string fails to parse, the
  // value is rejected, and on success the stored scheme is returned.
  Result<Url> url = Url::parse(std::string(value) + "://dummy.invalid/");
  if (!url) return Error{quoted(value) + " is not a valid protocol"};
  return url->scheme();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username: set the username.
Result<std::string> canonicalize_username(std::string_view value) {
  // Percent-encodes byte by byte with the userinfo set and never fails; "a b@" becomes "a%20b%40".
  std::string output;
  detail::utf8_percent_encode(value, EncodeSet::userinfo, output);
  return output;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password: set the password.
Result<std::string> canonicalize_password(std::string_view value) {
  // Passwords use exactly the username rules.
  return canonicalize_username(value);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname: the host state
// with the hostname state as state override, on a special URL.
Result<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  const std::u32string input = parser_input(value);
  // A ":" inside "[...]" belongs to an IPv6 literal, so "[::1]" does not read as a port.
  bool inside_brackets = false;
  std::string buffer;
  for (std::size_t pointer = 0;; ++pointer) {
    const char32_t c = pointer < input.size() ? input[pointer] : EOF_CODE_POINT;
    if (c == ':' && !inside_brackets) {
      // A port cannot come with a hostname alone.
      return Error{quoted(value) + " is not a valid hostname: it holds a port"};
    }
    if (c == EOF_CODE_POINT || c == '/' || c == '?' || c == '#' || c == '\\') {
      // The host ends here; what follows belongs to other components.
      if (buffer.empty()) return Error{quoted(value) + " is not a valid hostname: it is empty"};
      // Only the text before the first delimiter reaches parse_host, so "a.com/x" gives the host
      // of "a.com".
      Result<std::string> host = detail::parse_host(buffer, /*is_opaque=*/false);
      if (!host) return Error{quoted(value) + " is not a valid hostname: " + host.error().message};
      return std::move(*host);
    }
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    // The buffer collects the host text as UTF-8, to be parsed as one string once the host ends.
    detail::append_utf8(c, buffer);
  }
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  // Checks only which characters are present, not the shape of the address: hex digits, brackets
  // and colons are kept, lowercased, so "[::AB]" becomes "[::ab]". Anything else is an error.
  for (char32_t c : detail::utf8_decode(value)) {
    if (!detail::is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return Error{quoted(value) + " is not a valid IPv6 hostname"};
    }
    result += static_cast<char>(detail::ascii_lowercase(c));
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port: the port state with
// a state override, which stops at the first code point that is not a digit.
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  const std::u32string input = parser_input(value);
  std::uint32_t port = 0;
  std::size_t digits = 0;
  // Reading stops at the first non-digit and drops the rest, so "80abc" gives 80. The check after
  // each digit rejects a sixth digit that passes 65535 before the uint32 can overflow.
  while (digits < input.size() && detail::is_ascii_digit(input[digits])) {
    port = port * 10 + (input[digits] - '0');
    if (port > 65535) return Error{quoted(value) + " is not a valid port: it is too large"};
    ++digits;
  }
  if (digits == 0) {
    // Nothing but tabs and newlines is no port; anything else is not a port.
    if (input.empty()) return std::string();
    return Error{quoted(value) + " is not a valid port"};
  }
  // The scheme's default port is no port.
  if (Url::default_port(protocol.value_or("")) == port) return std::string();
  // Any value other than the scheme's default port is kept, as decimal without leading zeros:
  // "0080" with "http" gives "", and with "ftp" it gives "80".
  return std::to_string(port);
}

// With no protocol, default_port sees "" and gives nothing, so no port is ever dropped here;
// create drops a spelled-out default port earlier.
Result<std::string> canonicalize_port_alone(std::string_view value) {
  return canonicalize_port(value, std::nullopt);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname: the path start
// and path states with a state override, on a special URL. A value without a
// leading slash gets "/-" in front, taken off again at the end, so that the
// parser neither adds a slash nor reads a leading dot as a dot segment.
Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // For example, "./x" becomes "/-./x". Its first segment "-." is no dot segment, which gives
  // "/-./x", and removing two characters gives back "./x".
  const bool leading_slash = value[0] == '/';
  const std::u32string input = parser_input(std::string(leading_slash ? "" : "/-") += value);
  std::vector<std::string> path;
  std::string buffer;
  // The path start state takes the first slash.
  std::size_t pointer = !input.empty() && (input[0] == '/' || input[0] == '\\') ? 1 : 0;
  for (;; ++pointer) {
    const char32_t c = pointer < input.size() ? input[pointer] : EOF_CODE_POINT;
    // With a state override, "?" and "#" are path code points like others.
    if (c == EOF_CODE_POINT || c == '/' || c == '\\') {
      // A dot segment at the very end leaves an empty last segment, so the path ends in "/".
      // "/a/.." gives "/", while "/a/../b" gives "/b".
      const bool slash = c != EOF_CODE_POINT;
      if (is_double_dot_segment(buffer)) {
        // ".." at the root has nothing to remove and is simply dropped.
        if (!path.empty()) path.pop_back();
        if (!slash) path.emplace_back();
      } else if (is_single_dot_segment(buffer)) {
        if (!slash) path.emplace_back();
      } else {
        path.push_back(std::move(buffer));
      }
      buffer.clear();
      if (c == EOF_CODE_POINT) break;
    } else {
      // Path-set encoding turns a space into "%20" and "?" into "%3F".
      detail::utf8_percent_encode(c, EncodeSet::path, buffer);
    }
  }
  std::string result;
  // Every segment gets its own leading "/", so an empty list gives "".
  for (const std::string& segment : path) result += "/" + segment;
  // This removes the "/-" prefix, and only when it was added.
  if (!leading_slash) result.erase(0, 2);
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname: the
// opaque path state, which a "?" or "#" ends.
Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  // An empty value gives "", with no early return needed.
  const std::u32string input = parser_input(value);
  std::string result;
  for (std::size_t pointer = 0; pointer < input.size(); ++pointer) {
    const char32_t c = input[pointer];
    // Everything from the first "?" or "#" on is dropped.
    if (c == '?' || c == '#') break;
    if (c == ' ') {
      const char32_t next = pointer + 1 < input.size() ? input[pointer + 1] : EOF_CODE_POINT;
      // A space stays literal unless "?" or "#" follows it, so "a b" stays "a b" while "a ?x"
      // gives "a%20". A space at the end stays literal.
      result += next == '?' || next == '#' ? "%20" : " ";
    } else {
      // Only C0 controls and code points above U+007E are encoded.
      detail::utf8_percent_encode(c, EncodeSet::c0_control, result);
    }
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search: the query state
// with a state override, on a special URL; "#" is one more query code point.
Result<std::string> canonicalize_search(std::string_view value) {
  std::string result;
  for (char32_t c : parser_input(value)) {
    // "#" gets no special treatment here and is encoded as "%23", and "'" as "%27", by the
    // special-query set.
    detail::utf8_percent_encode(c, EncodeSet::special_query, result);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash: the fragment state.
Result<std::string> canonicalize_hash(std::string_view value) {
  std::string result;
  // "#" is not in the fragment set, so it stays literal.
  for (char32_t c : parser_input(value))
    detail::utf8_percent_encode(c, EncodeSet::fragment, result);
  return result;
}

// https://urlpattern.spec.whatwg.org/#default-options and its two siblings.
constexpr PatternOptions DEFAULT_OPTIONS{};
// Hostname patterns split on "." and pathname patterns on "/". The other fields follow
// PatternOptions' field order.
constexpr PatternOptions HOSTNAME_OPTIONS{'.', 0, false};
constexpr PatternOptions PATHNAME_OPTIONS{'/', '/', false};

// https://urlpattern.spec.whatwg.org/#component
struct Component {
  // The normalized pattern string, which the UrlPattern getters return.
  std::string pattern;
  Regexp regexp;
  // The group names, in the regexp's group order; match pairs them with captured values by
  // position.
  std::vector<std::string> names;
  bool has_regexp_groups = false;
};

// https://urlpattern.spec.whatwg.org/#compile-a-component
Result<Component> compile_component(const char* component, std::string_view input,
                                    detail::EncodingCallback encode,
                                    const PatternOptions& options) {
  // Every compile error names the component and the pattern as given.
  auto failure = [&](const Error& error) {
    return Error{"invalid " + std::string(component) + " pattern " + quoted(input) + ": " +
                 error.message};
  };
  // The steps run in order: parse into parts, generate the regexp source and names, compile with
  // ignore_case, then generate the pattern string from the same parts.
  Result<std::vector<Part>> parts =
      detail::parse_pattern_string(detail::utf8_decode(input), options, encode);
  if (!parts) return failure(parts.error());
  detail::RegexpAndNames generated = detail::generate_regexp_and_names(*parts, options);
  Result<Regexp> regexp = Regexp::compile(generated.regexp, options.ignore_case);
  if (!regexp) return failure(regexp.error());
  Component result;
  result.pattern = detail::generate_pattern_string(*parts, options);
  result.regexp = std::move(*regexp);
  result.names = std::move(generated.names);
  for (const Part& part : *parts) {
    if (part.type == PartType::regexp) result.has_regexp_groups = true;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool matches_a_special_scheme(const Component& protocol) {
  for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    // Any special scheme the regexp accepts counts. The patterns "*" and "http{s}?" both qualify.
    // No groups are asked for.
    if (protocol.regexp.exec(scheme, 0, nullptr)) return true;
  }
  return false;
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_ipv6(std::string_view input) {
  if (input.size() < 2) return false;
  // The hostname counts as IPv6 when it starts with "[", or with an escaped "\\[" or a group "{[".
  // One character is never enough.
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// pattern means the values are pattern syntax, kept as written; url means they are literal URL
// parts, to be canonicalized.
enum class InitType { pattern, url };

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type) {
  // In pattern mode, text from the base URL is escaped so its characters match literally.
  if (type != InitType::pattern) return std::string(input);
  return detail::escape_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::url) return false;
  if (input.size() < 2) return false;
  // In pattern mode an escaped slash "\\/" or a group such as "{/x}" is absolute too.
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// Whether the URL's path is opaque. A list path serializes to "" or to text
// that starts with "/"; an opaque path never starts with "/", and an empty
// one has no "/" to resolve against either way.
bool has_opaque_path(const Url& url) {
  const std::string path = url.pathname();
  return !path.empty() && path[0] != '/';
}

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit; result comes
// with the values to start from.
Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                    UrlPatternInit result) {
  // In pattern mode, values are copied as given; in url mode, each is canonicalized.
  const bool pattern = type == InitType::pattern;
  std::optional<Url> base;
  if (init.base_url) {
    Result<Url> parsed = Url::parse(*init.base_url);
    if (!parsed) {
      return Error{"invalid base URL " + quoted(*init.base_url) + ": " + parsed.error().message};
    }
    base.emplace(std::move(*parsed));
    // A component is inherited only when init names no component at least
    // as specific: protocol, hostname, port, pathname, search, hash; and
    // protocol, hostname, port, username, password.
    const bool origin_given = init.protocol || init.hostname || init.port;
    if (!init.protocol) result.protocol = process_base_url_string(base->scheme(), type);
    // Username and password are taken from the base only in url mode. In pattern mode they stay
    // unset, and create turns them into "*".
    if (!pattern && !origin_given && !init.username) {
      result.username = process_base_url_string(base->username(), type);
    }
    if (!pattern && !origin_given && !init.username && !init.password) {
      result.password = process_base_url_string(base->password(), type);
    }
    if (!init.protocol && !init.hostname) {
      result.hostname = process_base_url_string(base->hostname(), type);
    }
    // The port is taken as the getter's text, "" when the base has none.
    if (!origin_given) result.port = base->port();
    if (!origin_given && !init.pathname) {
      result.pathname = process_base_url_string(base->pathname(), type);
    }
    if (!origin_given && !init.pathname && !init.search) {
      result.search = process_base_url_string(base->query().value_or(""), type);
    }
    if (!origin_given && !init.pathname && !init.search && !init.hash) {
      result.hash = process_base_url_string(base->fragment().value_or(""), type);
    }
  }
  if (init.protocol) {
    // https://urlpattern.spec.whatwg.org/#process-protocol-for-init
    std::string_view value = *init.protocol;
    // A single trailing ":" is dropped, so "https:" and "https" give the same result.
    if (!value.empty() && value.back() == ':') value.remove_suffix(1);
    if (pattern) {
      result.protocol = std::string(value);
    } else if (Result<std::string> protocol = canonicalize_protocol(value); protocol) {
      result.protocol = std::move(*protocol);
    } else {
      return protocol.error();
    }
  }
  if (init.username) {
    result.username = pattern ? *init.username : *canonicalize_username(*init.username);
  }
  if (init.password) {
    result.password = pattern ? *init.password : *canonicalize_password(*init.password);
  }
  if (init.hostname) {
    if (pattern) {
      result.hostname = *init.hostname;
    } else if (Result<std::string> hostname = canonicalize_hostname(*init.hostname); hostname) {
      result.hostname = std::move(*hostname);
    } else {
      return hostname.error();
    }
  }
  // The protocol here is the one left after both the base and init were applied. It decides the
  // port's default and how the pathname is encoded, and "" when there is none.
  const std::string protocol = result.protocol.value_or("");
  if (init.port) {
    if (pattern) {
      result.port = *init.port;
    } else if (Result<std::string> port = canonicalize_port(*init.port, protocol); port) {
      result.port = std::move(*port);
    } else {
      return port.error();
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative pathname resolves against the base URL's path.
    if (base && !has_opaque_path(*base) && !is_absolute_pathname(pathname, type)) {
      const std::string base_path = process_base_url_string(base->pathname(), type);
      const std::size_t slash = base_path.rfind('/');
      // Everything after the base path's last "/" is replaced: base "/a/b" and pathname "c" give
      // "/a/c". A base path with no "/" leaves the pathname unchanged.
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    // https://urlpattern.spec.whatwg.org/#process-pathname-for-init: no
    // protocol counts as a special one.
    if (pattern) {
      result.pathname = std::move(pathname);
    } else if (protocol.empty() || detail::is_special_scheme(protocol)) {
      result.pathname = *canonicalize_pathname(pathname);
    } else {
      result.pathname = *canonicalize_opaque_pathname(pathname);
    }
  }
  if (init.search) {
    std::string_view value = *init.search;
    if (!value.empty() && value.front() == '?') value.remove_prefix(1);
    result.search = pattern ? std::string(value) : *canonicalize_search(value);
  }
  if (init.hash) {
    std::string_view value = *init.hash;
    if (!value.empty() && value.front() == '#') value.remove_prefix(1);
    result.hash = pattern ? std::string(value) : *canonicalize_hash(value);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
 public:
  // Each token's index is an offset into input, and make_component_string cuts text by those
  // offsets.
  ConstructorStringParser(std::u32string input, std::vector<Token> tokens)
      : input_(std::move(input)), tokens_(std::move(tokens)) {}

  Result<UrlPatternInit> run();

 private:
  enum class State {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done,
  };

  // The init, authority and done states hold no component text, so they give null.
  std::optional<std::string>* component(State state) {
    switch (state) {
      case State::protocol:
        return &result_.protocol;
      case State::username:
        return &result_.username;
      case State::password:
        return &result_.password;
      case State::hostname:
        return &result_.hostname;
      case State::port:
        return &result_.port;
      case State::pathname:
        return &result_.pathname;
      case State::search:
        return &result_.search;
      case State::hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  // https://urlpattern.spec.whatwg.org/#change-state
  void change_state(State new_state, std::size_t skip);
  // https://urlpattern.spec.whatwg.org/#rewind
  void rewind() {
    // Going back to the component's first token with a zero step lets the next state scan those
    // tokens again.
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }
  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& safe_token(std::size_t index) const {
    // An index past the end gives the last token, so look-aheads such as token_index_ + 2 stay in
    // range. The token list must not be empty.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_non_special_pattern_char(std::size_t index, char32_t value) const {
    const Token& token = safe_token(index);
    // A ":" or "/" inside a name, a regexp or a group token is not a delimiter; only a single
    // plain, escaped or invalid character counts.
    if (token.value.size() != 1 || token.value[0] != value) return false;
    return token.type == TokenType::plain_char || token.type == TokenType::escaped_char ||
           token.type == TokenType::invalid_char;
  }
  bool current_is(char32_t value) const { return is_non_special_pattern_char(token_index_, value); }
  // https://urlpattern.spec.whatwg.org/#next-is-authority-slashes
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, '/') &&
           is_non_special_pattern_char(token_index_ + 2, '/');
  }
  // https://urlpattern.spec.whatwg.org/#is-a-search-prefix: a "?" is one
  // unless it is a modifier of what comes before it.
  bool is_search_prefix() const {
    if (current_is('?')) return true;
    // A "?" that is not a plain character is a search prefix only at the start, or after a token
    // it cannot modify.
    if (tokens_[token_index_].value != U"?") return false;
    if (token_index_ == 0) return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return previous != TokenType::name && previous != TokenType::regexp &&
           previous != TokenType::close && previous != TokenType::asterisk;
  }
  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_component_string() const {
    const std::size_t start = safe_token(component_start_).index;
    const std::size_t end = tokens_[token_index_].index;
    return detail::utf8_encode(std::u32string_view(input_).substr(start, end - start));
  }
  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  Result<void> compute_protocol_matches_special_scheme() {
    // The protocol text seen so far is compiled on its own. An invalid protocol fails the whole
    // parse, and a match only ever sets the flag.
    Result<Component> protocol = compile_component("protocol", make_component_string(),
                                                   canonicalize_protocol, DEFAULT_OPTIONS);
    if (!protocol) return protocol.error();
    if (matches_a_special_scheme(*protocol)) protocol_matches_special_scheme_ = true;
    return ok();
  }

  std::u32string input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  // The first token of the component being collected.
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  // The loop adds this after each token. A state change or rewind sets it to 0, so the new
  // position is not skipped.
  std::size_t token_increment_ = 1;
  // The depth of "{" groups. While it is above 0, no token changes the state.
  int group_depth_ = 0;
  // The depth of "[" in the hostname, so that ":" inside "[::1]" is not read as a port.
  int hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::init;
};

void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
  // 1. The component that ends here gets its text.
  if (std::optional<std::string>* ending = component(state_)) *ending = make_component_string();
  // 2. Components skipped on the way get their defaults.
  if (state_ != State::init && new_state != State::done) {
    const auto before = [this](State state) { return state_ <= state; };
    if (before(State::password) && new_state >= State::port && !result_.hostname) {
      result_.hostname = "";
    }
    if (before(State::port) && new_state >= State::search && !result_.pathname) {
      result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
    }
    if (before(State::pathname) && new_state == State::hash && !result_.search) {
      result_.search = "";
    }
  }
  // 3-6. Move on.
  state_ = new_state;
  // skip passes delimiter tokens, for example 3 for "://". The next component starts after them.
  token_index_ += skip;
  component_start_ = token_index_;
  token_increment_ = 0;
}

Result<UrlPatternInit> ConstructorStringParser::run() {
  // 2. While parser's token index is less than parser's token list size:
  while (token_index_ < tokens_.size()) {
    // Each round steps one token unless a state change sets the step to 0.
    token_increment_ = 1;
    if (tokens_[token_index_].type == TokenType::end) {
      if (state_ == State::init) {
        // No protocol was found: the pattern is relative, and starts with a
        // pathname, a search or a hash.
        rewind();
        if (current_is('#')) {
          change_state(State::hash, 1);
        } else if (is_search_prefix()) {
          change_state(State::search, 1);
        } else {
          change_state(State::pathname, 0);
        }
        token_index_ += token_increment_;
        continue;
      }
      if (state_ == State::authority) {
        // No "@" was found, so there is no username or password.
        rewind_and_set_state(State::hostname);
        token_index_ += token_increment_;
        continue;
      }
      // The last component gets its text, then parsing stops.
      change_state(State::done, 0);
      break;
    }
    // Everything inside "{ ... }" belongs to the component it starts in.
    if (tokens_[token_index_].type == TokenType::open) {
      ++group_depth_;
      token_index_ += token_increment_;
      continue;
    }
    if (group_depth_ > 0) {
      if (tokens_[token_index_].type == TokenType::close) {
        --group_depth_;
      } else {
        token_index_ += token_increment_;
        continue;
      }
    }
    switch (state_) {
      case State::init:
        // The first plain ":" marks a protocol, which is then collected from the first token.
        if (current_is(':')) rewind_and_set_state(State::protocol);
        break;
      case State::protocol:
        if (current_is(':')) {
          if (Result<void> computed = compute_protocol_matches_special_scheme(); !computed) {
            return computed.error();
          }
          State next_state = State::pathname;
          std::size_t skip = 1;
          // The protocol ":" and "//" are 3 tokens. A special protocol goes to authority even
          // without slashes: "https:a.com" has hostname "a.com". A non-special one such as
          // "data:x" goes straight to pathname.
          if (next_is_authority_slashes()) {
            next_state = State::authority;
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            next_state = State::authority;
          }
          change_state(next_state, skip);
        }
        break;
      case State::authority:
        // An "@" means the authority starts with userinfo, so it is scanned again as a username.
        if (current_is('@')) {
          rewind_and_set_state(State::username);
        } else if (current_is('/') || is_search_prefix() || current_is('#')) {
          rewind_and_set_state(State::hostname);
        }
        break;
      case State::username:
        if (current_is(':')) {
          change_state(State::password, 1);
        } else if (current_is('@')) {
          change_state(State::hostname, 1);
        }
        break;
      case State::password:
        if (current_is('@')) change_state(State::hostname, 1);
        break;
      case State::hostname:
        if (current_is('[')) {
          ++hostname_ipv6_bracket_depth_;
        } else if (current_is(']')) {
          --hostname_ipv6_bracket_depth_;
        } else if (current_is(':') && hostname_ipv6_bracket_depth_ == 0) {
          change_state(State::port, 1);
        } else if (current_is('/')) {
          // A step of 0 keeps the "/" as the start of the pathname.
          change_state(State::pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (current_is('#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::port:
        if (current_is('/')) {
          change_state(State::pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (current_is('#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::pathname:
        if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (current_is('#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::search:
        if (current_is('#')) change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
    token_index_ += token_increment_;
  }
  // 3. A hostname without a port means the default port.
  if (result_.hostname && !result_.port) result_.port = "";
  return std::move(result_);
}

// The components of a URL, in the standard's order.
using ComponentValues = std::array<std::string, 8>;

// The order must match Compiled::components and the output array in match. A null query or
// fragment reads as "".
ComponentValues values_of(const Url& url) {
  return {url.scheme(), url.username(), url.password(),           url.hostname(),
          url.port(),   url.pathname(), url.query().value_or(""), url.fragment().value_or("")};
}

ComponentValues values_of(const UrlPatternInit& init) {
  // Every field must be set. test and exec pass all-empty starting values to process_init, so each
  // field is set.
  return {*init.protocol, *init.username, *init.password, *init.hostname,
          *init.port,     *init.pathname, *init.search,   *init.hash};
}

}  // namespace

struct UrlPattern::Compiled {
  // The components are indexed in ComponentValues order.
  std::array<Component, 8> components;

  // https://urlpattern.spec.whatwg.org/#url-pattern-match, from the
  // component values on; result is filled in when given.
  bool match(const ComponentValues& values, UrlPatternResult* result) const {
    // The groups are filled only when a result is wanted, and are reused for each component.
    std::vector<std::optional<std::string>> groups;
    for (std::size_t i = 0; i < components.size(); ++i) {
      const Component& component = components[i];
      // Components are tried in order, and the first one that fails ends the match.
      if (!component.regexp.exec(values[i], component.names.size(), result ? &groups : nullptr)) {
        return false;
      }
      if (!result) continue;
      UrlPatternComponentResult* output[] = {
          &result->protocol, &result->username, &result->password, &result->hostname,
          &result->port,     &result->pathname, &result->search,   &result->hash};
      // Each group name gets the value captured at its position, which may be null.
      output[i]->input = values[i];
      // https://urlpattern.spec.whatwg.org/#create-a-component-match-result
      for (std::size_t group = 0; group < component.names.size(); ++group) {
        output[i]->groups[component.names[group]] = groups[group];
      }
    }
    return true;
  }
};

Result<UrlPatternInit> parse_url_pattern_string(std::string_view input,
                                                std::optional<std::string_view> base_url) {
  std::u32string code_points = detail::utf8_decode(input);
  // Lenient tokenizing lets characters the pattern syntax rejects pass through as tokens.
  Result<std::vector<Token>> tokens =
      detail::tokenize(code_points, detail::TokenizePolicy::lenient);
  if (!tokens) return tokens.error();
  Result<UrlPatternInit> init =
      ConstructorStringParser(std::move(code_points), std::move(*tokens)).run();
  if (!init) return init.error();
  // A pattern with no protocol needs a base URL. Without one, "/books/:id" fails here.
  if (base_url) {
    init->base_url = scalar_values(*base_url);
  } else if (!init->protocol) {
    return Error{"the pattern " + quoted(scalar_values(input)) +
                 " is relative and there is no base URL"};
  }
  return init;
}

Result<UrlPattern> UrlPattern::create(std::string_view input,
                                      std::optional<std::string_view> base_url,
                                      UrlPatternOptions options) {
  Result<UrlPatternInit> init = parse_url_pattern_string(input, base_url);
  if (!init) return init.error();
  return create(*init, options);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-create
Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options) {
  // The init is processed in pattern mode from empty values, so anything still unset afterwards
  // was not given.
  Result<UrlPatternInit> processed = process_init(scalar_values(init), InitType::pattern, {});
  if (!processed) return processed.error();
  UrlPatternInit& values = *processed;
  // A component that is not given matches anything.
  for (std::optional<std::string>* value :
       {&values.protocol, &values.username, &values.password, &values.hostname, &values.port,
        &values.pathname, &values.search, &values.hash}) {
    // A component that is not given matches anything.
    if (!*value) *value = "*";
  }
  // A special scheme's default port, spelled out, is no port.
  if (detail::is_special_scheme(*values.protocol)) {
    std::optional<std::uint16_t> port = Url::default_port(*values.protocol);
    // "https" with port "443" gives "", so the default port is not matched as text.
    if (port && *values.port == std::to_string(*port)) values.port = "";
  }

  struct Step {
    const char* name;
    // This refers into values, which outlives both compile loops.
    const std::string& input;
    detail::EncodingCallback encode;
    PatternOptions options;
  };
  // ignore_case applies only to pathname, search and hash; the origin components use
  // DEFAULT_OPTIONS.
  PatternOptions compile_options = DEFAULT_OPTIONS;
  compile_options.ignore_case = options.ignore_case;
  auto compiled = std::make_shared<Compiled>();
  const Step origin_steps[] = {
      {"protocol", *values.protocol, canonicalize_protocol, DEFAULT_OPTIONS},
      {"username", *values.username, canonicalize_username, DEFAULT_OPTIONS},
      {"password", *values.password, canonicalize_password, DEFAULT_OPTIONS},
      {"hostname", *values.hostname,
       hostname_pattern_is_ipv6(*values.hostname) ? canonicalize_ipv6_hostname
                                                  : canonicalize_hostname,
       HOSTNAME_OPTIONS},
      {"port", *values.port, canonicalize_port_alone, DEFAULT_OPTIONS},
  };
  for (std::size_t i = 0; i < std::size(origin_steps); ++i) {
    const Step& step = origin_steps[i];
    Result<Component> component =
        compile_component(step.name, step.input, step.encode, step.options);
    if (!component) return component.error();
    // The origin components fill indices 0 to 4.
    compiled->components[i] = std::move(*component);
  }
  // The pathname is a list of segments only where the protocol can be special.
  Step pathname_step{"pathname", *values.pathname, canonicalize_opaque_pathname, compile_options};
  // The pathname callback depends on the compiled protocol. A protocol of "*" matches http, so the
  // pathname is split into segments.
  if (matches_a_special_scheme(compiled->components[0])) {
    pathname_step.encode = canonicalize_pathname;
    pathname_step.options = PATHNAME_OPTIONS;
    pathname_step.options.ignore_case = options.ignore_case;
  }
  const Step path_steps[] = {
      pathname_step,
      {"search", *values.search, canonicalize_search, compile_options},
      {"hash", *values.hash, canonicalize_hash, compile_options},
  };
  for (std::size_t i = 0; i < std::size(path_steps); ++i) {
    const Step& step = path_steps[i];
    Result<Component> component =
        compile_component(step.name, step.input, step.encode, step.options);
    if (!component) return component.error();
    // Pathname, search and hash fill indices 5 to 7.
    compiled->components[5 + i] = std::move(*component);
  }
  return UrlPattern(std::move(compiled));
}

// No groups are collected, only whether each component matches.
bool UrlPattern::test(const Url& url) const { return compiled_->match(values_of(url), nullptr); }

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const {
  std::optional<Url> base;
  if (base_url) {
    Result<Url> parsed = Url::parse(scalar_values(*base_url));
    // A base that does not parse makes the test false, not an error.
    if (!parsed) return false;
    base.emplace(std::move(*parsed));
  }
  Result<Url> url = Url::parse(scalar_values(input), base ? &*base : nullptr);
  return url && test(*url);
}

bool UrlPattern::test(const UrlPatternInit& input) const {
  Result<UrlPatternInit> applied =
      process_init(scalar_values(input), InitType::url, {"", "", "", "", "", "", "", "", {}});
  return applied && compiled_->match(values_of(*applied), nullptr);
}

std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  UrlPatternResult result;
  // inputs records the URL's serialization.
  result.inputs.push_back(url.href());
  if (!compiled_->match(values_of(url), &result)) return std::nullopt;
  return result;
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base_url) const {
  UrlPatternResult result;
  // inputs records the input, then the base when there is one. Both are parsed from these stored
  // copies.
  result.inputs.push_back(scalar_values(input));
  std::optional<Url> base;
  if (base_url) {
    result.inputs.push_back(scalar_values(*base_url));
    Result<Url> parsed = Url::parse(result.inputs.back());
    if (!parsed) return std::nullopt;
    base.emplace(std::move(*parsed));
  }
  Result<Url> url = Url::parse(result.inputs.front(), base ? &*base : nullptr);
  if (!url || !compiled_->match(values_of(*url), &result)) return std::nullopt;
  return result;
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  Result<UrlPatternInit> applied =
      process_init(scalar_values(input), InitType::url, {"", "", "", "", "", "", "", "", {}});
  if (!applied) return std::nullopt;
  // For an init record, inputs stays empty.
  UrlPatternResult result;
  if (!compiled_->match(values_of(*applied), &result)) return std::nullopt;
  return result;
}

// Getter indices follow ComponentValues order.
const std::string& UrlPattern::protocol() const { return compiled_->components[0].pattern; }
const std::string& UrlPattern::username() const { return compiled_->components[1].pattern; }
const std::string& UrlPattern::password() const { return compiled_->components[2].pattern; }
const std::string& UrlPattern::hostname() const { return compiled_->components[3].pattern; }
const std::string& UrlPattern::port() const { return compiled_->components[4].pattern; }
const std::string& UrlPattern::pathname() const { return compiled_->components[5].pattern; }
const std::string& UrlPattern::search() const { return compiled_->components[6].pattern; }
const std::string& UrlPattern::hash() const { return compiled_->components[7].pattern; }

bool UrlPattern::has_regexp_groups() const {
  // True if any component has a regexp part.
  for (const Component& component : compiled_->components) {
    if (component.has_regexp_groups) return true;
  }
  return false;
}

}  // namespace platform::url
