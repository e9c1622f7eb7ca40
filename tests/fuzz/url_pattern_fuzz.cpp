// libFuzzer target: any bytes make a URL pattern or an error, never a crash;
// test() agrees with exec(), and a pattern's own pattern strings, compiled
// again, settle after one round: the default port is dropped from the raw
// input only, so "80 " becomes "80" in the first round and "" in the second.
//
// The first byte picks the form: bit 0 a constructor string or an init,
// bit 1 ignoreCase. The rest is "pattern\ninput\nbase"; in an init, the
// pattern's components are separated by \x01 in the order protocol,
// username, password, hostname, port, pathname, search, hash, baseURL.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url_pattern.hpp"

namespace {

using platform::url::UrlPattern;
using platform::url::UrlPatternInit;
using platform::url::UrlPatternOptions;

[[noreturn]] void fail(const char* what, std::string_view input, const std::string& detail) {
  std::fprintf(stderr, "%s\n  input: %.*s\n  %s\n", what, int(input.size()), input.data(),
               detail.c_str());
  std::abort();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    std::size_t end = text.find(separator);
    fields.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return fields;
    text.remove_prefix(end + 1);
  }
}

UrlPatternInit init_of(std::string_view text) {
  UrlPatternInit init;
  std::optional<std::string>* members[] = {&init.protocol, &init.username, &init.password,
                                           &init.hostname, &init.port,     &init.pathname,
                                           &init.search,   &init.hash,     &init.base_url};
  std::vector<std::string_view> fields = split(text, '\x01');
  for (std::size_t i = 0; i < fields.size() && i < std::size(members); ++i) {
    // An empty field is an absent member, so that both occur.
    if (!fields[i].empty()) *members[i] = std::string(fields[i]);
  }
  return init;
}

UrlPatternInit pattern_strings(const UrlPattern& pattern) {
  return {pattern.protocol(), pattern.username(), pattern.password(),
          pattern.hostname(), pattern.port(),     pattern.pathname(),
          pattern.search(),   pattern.hash(),     std::nullopt};
}

// The pattern strings as an init takes them: it drops one ":" after the
// protocol, "?" before the search and "#" before the hash.
UrlPatternInit as_init(UrlPatternInit strings) {
  *strings.protocol += ':';
  strings.search = "?" + *strings.search;
  strings.hash = "#" + *strings.hash;
  return strings;
}

void check_agreement(std::string_view data, const UrlPattern& pattern, std::string_view input,
                     std::optional<std::string_view> base) {
  if (pattern.test(input, base) != pattern.exec(input, base).has_value()) {
    fail("test() and exec() disagree on a string", data, std::string(input));
  }
  UrlPatternInit init = init_of(input);
  if (pattern.test(init) != pattern.exec(init).has_value()) {
    fail("test() and exec() disagree on an init", data, std::string(input));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) return 0;
  const unsigned char form = static_cast<unsigned char>(bytes[0]);
  std::vector<std::string_view> fields = split(bytes.substr(1), '\n');
  const std::string_view text = fields[0];
  const std::string_view input = fields.size() > 1 ? fields[1] : std::string_view();
  std::optional<std::string_view> base;
  if (fields.size() > 2) base = fields[2];
  const UrlPatternOptions options{(form & 2) != 0};

  platform::Result<UrlPattern> pattern = (form & 1) ? UrlPattern::create(init_of(text), options)
                                                    : UrlPattern::create(text, base, options);
  if (!pattern) {
    if (pattern.error().message.empty()) fail("failure without a reason", bytes, "");
    return 0;
  }
  check_agreement(bytes, *pattern, input, base);

  platform::Result<UrlPattern> again =
      UrlPattern::create(as_init(pattern_strings(*pattern)), options);
  // Fixed text is canonicalized piece by piece, so the whole need not be
  // canonical: {hostname: "8020{}?{20}"} has the pattern string
  // "0.0.31.840.0.0.20", each piece an IPv4 number, which does not compile.
  if (!again) return 0;
  const UrlPatternInit settled = pattern_strings(*again);
  platform::Result<UrlPattern> third = UrlPattern::create(as_init(settled), options);
  if (third && pattern_strings(*third) != settled) {
    fail("the pattern strings keep changing", bytes,
         third->protocol() + " " + third->hostname() + " " + third->port() + " " +
             third->pathname() + " " + third->search() + " " + third->hash());
  }
  return 0;
}
