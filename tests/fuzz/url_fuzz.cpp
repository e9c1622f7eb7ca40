// libFuzzer target: any bytes parse to a URL or to an error, never a crash,
// and a parsed URL serializes to ASCII that parses back to the same URL.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

namespace {

using platform::url::Url;

[[noreturn]] void fail(const char* what, std::string_view input, const std::string& detail) {
  std::fprintf(stderr, "%s\n  input: %.*s\n  %s\n", what, int(input.size()), input.data(),
               detail.c_str());
  std::abort();
}

void check_round_trip(std::string_view input, const platform::Result<Url>& url) {
  if (!url) {
    if (url.error().message.empty()) fail("failure without a reason", input, "");
    return;
  }
  const std::string href = url->href();
  for (unsigned char c : href) {
    if (c >= 0x80) fail("serialization is not ASCII", input, href);
  }
  platform::Result<Url> again = Url::parse(href);
  if (!again) fail("serialization does not parse", input, href + ": " + again.error().message);
  if (again->href() != href)
    fail("serialization changes on reparse", input, href + " -> " + again->href());
  // The components too, so that no two records share one serialization.
  if (again->protocol() != url->protocol() || again->username() != url->username() ||
      again->password() != url->password() || again->host() != url->host() ||
      again->has_host() != url->has_host() || again->pathname() != url->pathname() ||
      again->query() != url->query() || again->fragment() != url->fragment() ||
      again->origin() != url->origin()) {
    fail("components change on reparse", input, href);
  }
}

const Url& base_for(std::size_t selector) {
  static const Url bases[] = {
      *Url::parse("https://user:pass@app.example:8443/a/b/c?q=1#f"),
      *Url::parse("file:///C:/dir/file"),
      *Url::parse("quorvanta-einvoice://en/invoices?x"),
      *Url::parse("mailto:someone@example.org"),
      *Url::parse("non-spec:/.//p"),
  };
  return bases[selector % (sizeof bases / sizeof bases[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check_round_trip(input, Url::parse(input));
  check_round_trip(input, Url::parse(input, &base_for(size)));
  return 0;
}
