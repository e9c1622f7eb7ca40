// The URL API beyond the web-platform-tests tables: the parts the shell reads
// (present-but-empty components, default ports, origins), failure as a value
// on any bytes, and the serialize-and-reparse round trip.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/url/url.hpp"
#include "wpt_data.hpp"

namespace {

using platform::url::Origin;
using platform::url::Url;

// A failed parse is recorded as a non-fatal expectation and the URL parsed from "invalid:" is
// returned, so a test keeps running and reports its later checks too.
Url parsed(std::string_view input) {
  platform::Result<Url> url = Url::parse(input);
  EXPECT_TRUE(url.ok()) << input << ": " << (url ? "" : url.error().message);
  return url ? *url : *Url::parse("invalid:");
}

TEST(UrlComponents, QueryAndFragmentPresentButEmptyDifferFromAbsent) {
  Url empty = parsed("https://app.example/en?#");
  // "?#" gives query and fragment as present empty strings, while search() and hash() give "" just
  // as they do for an absent query or fragment.
  EXPECT_EQ(empty.query(), std::optional<std::string>(""));
  EXPECT_EQ(empty.fragment(), std::optional<std::string>(""));
  EXPECT_EQ(empty.search(), "");
  EXPECT_EQ(empty.hash(), "");
  // The href keeps the empty "?" and "#", which is what tells it apart from the absent case below.
  EXPECT_EQ(empty.href(), "https://app.example/en?#");

  Url absent = parsed("https://app.example/en");
  EXPECT_EQ(absent.query(), std::nullopt);
  EXPECT_EQ(absent.fragment(), std::nullopt);
  EXPECT_EQ(absent.href(), "https://app.example/en");

  Url full = parsed("https://app.example/en?a=1 2#x y");
  // A space in query or fragment is percent-encoded as %20; search() and hash() add the "?" and
  // "#" prefixes.
  EXPECT_EQ(full.query(), std::optional<std::string>("a=1%202"));
  EXPECT_EQ(full.fragment(), std::optional<std::string>("x%20y"));
  EXPECT_EQ(full.search(), "?a=1%202");
  EXPECT_EQ(full.hash(), "#x%20y");
}

TEST(UrlComponents, NonSpecialSchemeKeepsHostAndPathAsWritten) {
  struct Case {
    const char* input;
    const char* scheme;
    bool has_host;
    const char* hostname;
    const char* pathname;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  };
  // The scheme is lower-cased but the host keeps its case ("EN"); "///" gives a present empty
  // host, "en/x" no host at all, and dot segments collapse even without a host, "/en/./a/../b"
  // giving "/en/b".
  const Case cases[] = {
      {"Quorvanta-EInvoice://en/invoices/7?tab=1#top", "quorvanta-einvoice", true, "en",
       "/invoices/7", "tab=1", "top"},
      {"quorvanta-einvoice://EN", "quorvanta-einvoice", true, "EN", "", std::nullopt, std::nullopt},
      {"quorvanta-einvoice:///ar/x?", "quorvanta-einvoice", true, "", "/ar/x", "", std::nullopt},
      {"quorvanta-einvoice:en/x#", "quorvanta-einvoice", false, "", "en/x", std::nullopt, ""},
      {"quorvanta-einvoice:/en/./a/../b", "quorvanta-einvoice", false, "", "/en/b", std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Url url = parsed(c.input);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.has_host(), c.has_host);
    EXPECT_EQ(url.hostname(), c.hostname);
    EXPECT_EQ(url.pathname(), c.pathname);
    EXPECT_EQ(url.query(), c.query);
    EXPECT_EQ(url.fragment(), c.fragment);
  }
}

TEST(UrlComponents, HostTextIsTheSerializedHost) {
  // Special-scheme hosts are lower-cased and a trailing dot is kept.
  EXPECT_EQ(parsed("https://APP.Example./").hostname(), "app.example.");
  // The hex first part reads as 127 and the final part 1 fills the remaining bytes, so the host
  // serializes as dotted IPv4.
  EXPECT_EQ(parsed("http://0x7f.1/").hostname(), "127.0.0.1");
  // host() keeps the port, hostname() drops it; the IPv6 address is compressed in both.
  EXPECT_EQ(parsed("http://[0:0::1]:8080/").host(), "[::1]:8080");
  EXPECT_EQ(parsed("http://[0:0::1]:8080/").hostname(), "[::1]");
  EXPECT_EQ(parsed("https://faß.example/").hostname(), "xn--fa-hia.example");
  EXPECT_EQ(parsed("https://☕.example/").hostname(), "xn--53h.example");
}

TEST(UrlPorts, DefaultPortsOfTheSpecialSchemes) {
  struct Case {
    const char* input;
    std::optional<std::uint16_t> explicit_port;
    std::optional<std::uint16_t> port_or_default;
  };
  const Case cases[] = {
      {"http://h/", std::nullopt, 80},
      {"ws://h/", std::nullopt, 80},
      {"https://h/", std::nullopt, 443},
      {"wss://h/", std::nullopt, 443},
      {"ftp://h/", std::nullopt, 21},
      {"file:///tmp", std::nullopt, std::nullopt},
      {"custom://h/", std::nullopt, std::nullopt},
      {"https://h:443/", std::nullopt, 443},
      {"http://h:443/", 443, 443},
      {"https://h:8443/", 8443, 8443},
      {"custom://h:80/", 80, 80},
      {"http://h:0/", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Url url = parsed(c.input);
    EXPECT_EQ(url.port_number(), c.explicit_port);
    EXPECT_EQ(url.port_or_default(), c.port_or_default);
    // port() is the explicit port in decimal, or "" when there is none.
    EXPECT_EQ(url.port(), c.explicit_port ? std::to_string(*c.explicit_port) : "");
  }
  EXPECT_EQ(Url::default_port("https"), 443);
  EXPECT_EQ(Url::default_port("file"), std::nullopt);
  EXPECT_EQ(Url::default_port("HTTPS"), std::nullopt);  // schemes are compared lower-case
}

TEST(UrlPorts, OutOfRangeOrNonDigitPortFails) {
  // 65535 is the upper bound; a twenty-digit port must fail rather than wrap round.
  EXPECT_FALSE(Url::parse("https://h:65536/").ok());
  EXPECT_FALSE(Url::parse("https://h:99999999999999999999/").ok());
  EXPECT_FALSE(Url::parse("https://h:8a/").ok());
  EXPECT_TRUE(Url::parse("https://h:65535/").ok());
}

// Origins compare after lower-casing the host and dropping the default port, so "APP.example" and
// ":443" give equal origins, while another port or scheme does not.
TEST(UrlOrigin, TupleOriginsCompareByPortAfterDefaults) {
  Origin a = parsed("https://APP.example/en/x?y#z").origin();
  Origin b = parsed("https://app.example:443/ar").origin();
  EXPECT_FALSE(a.opaque);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.serialize(), "https://app.example");
  Origin other_port = parsed("https://app.example:8443/").origin();
  EXPECT_NE(a, other_port);
  EXPECT_EQ(other_port.serialize(), "https://app.example:8443");
  EXPECT_NE(a, parsed("http://app.example/").origin());
  // An IPv6 origin keeps its brackets and its non-default port.
  EXPECT_EQ(parsed("http://[::1]:5173/").origin().serialize(), "http://[::1]:5173");
}

TEST(UrlOrigin, OpaqueForOtherSchemesAndBlobTakesItsInnerOrigin) {
  // Each of these gives an opaque origin serialized as "null", including a blob URL whose inner
  // URL is ftp or does not parse.
  for (const char* input : {"file:///tmp/x", "data:text/plain,x", "mailto:a@b.example",
                            "quorvanta-einvoice://en", "blob:ftp://h/x", "blob:invalid"}) {
    SCOPED_TRACE(input);
    Origin origin = parsed(input).origin();
    EXPECT_TRUE(origin.opaque);
    EXPECT_EQ(origin.serialize(), "null");
  }
  // A blob URL with an https inner URL takes that URL's tuple origin, port included.
  Origin blob = parsed("blob:https://app.example:8443/uuid").origin();
  EXPECT_FALSE(blob.opaque);
  EXPECT_EQ(blob.serialize(), "https://app.example:8443");
}

// Each case resolves against the base once as text and once as a parsed Url, and both ways must
// give equal URLs.
TEST(UrlResolution, RelativeReferencesAgainstABase) {
  struct Case {
    const char* input;
    const char* base;
    const char* href;
  };
  // "../b" against /a/c/d drops d and then c, giving /a/b; backslashes act as slashes under https;
  // only a fragment may be resolved against mailto's opaque path.
  const Case cases[] = {
      {"../b", "https://h/a/c/d", "https://h/a/b"},
      {"/en/invoices", "https://h/ar/x?q#f", "https://h/en/invoices"},
      {"?q=2", "https://h/a/b?q=1#f", "https://h/a/b?q=2"},
      {"#top", "https://h/a/b?q=1#f", "https://h/a/b?q=1#top"},
      {"//other.example/p", "https://h/a", "https://other.example/p"},
      {"en/x", "https://h/", "https://h/en/x"},
      {"\\en\\x", "https://h/", "https://h/en/x"},
      {"#frag", "mailto:a@b", "mailto:a@b#frag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    platform::Result<Url> by_text = Url::parse(c.input, std::string_view(c.base));
    ASSERT_TRUE(by_text.ok()) << by_text.error().message;
    EXPECT_EQ(by_text->href(), c.href);
    Url base = parsed(c.base);
    platform::Result<Url> by_record = Url::parse(c.input, &base);
    ASSERT_TRUE(by_record.ok());
    EXPECT_EQ(*by_record, *by_text);
  }
}

TEST(UrlResolution, FailuresAreValuesWithAReason) {
  platform::Result<Url> no_base = Url::parse("en/x");
  ASSERT_FALSE(no_base.ok());
  EXPECT_FALSE(no_base.error().message.empty());

  // A base that does not parse fails the whole parse, and the message names the base.
  platform::Result<Url> bad_base = Url::parse("en/x", std::string_view("not a url"));
  ASSERT_FALSE(bad_base.ok());
  EXPECT_NE(bad_base.error().message.find("base"), std::string::npos);

  // A relative path against an opaque-path base fails, unlike the fragment-only case above.
  EXPECT_FALSE(Url::parse("x", std::string_view("mailto:a@b")).ok());
  EXPECT_FALSE(Url::parse("https://ex ample.org/").ok());
  EXPECT_FALSE(Url::parse("https://user@/x").ok());
  EXPECT_FALSE(Url::parse("http://[1::2::3]/").ok());
  EXPECT_FALSE(Url::parse("http://1.2.3.256/").ok());
  // Empty input with no base fails.
  EXPECT_FALSE(Url::parse("").ok());
}

TEST(UrlBytes, IllFormedUtf8IsReadAsReplacementCharacters) {
  using namespace std::string_literals;
  // In a path, query or fragment U+FFFD is percent-encoded like any other code point.
  EXPECT_EQ(parsed("https://h/\xFF?\xC3#\xED\xA0\x80").href(),
            "https://h/%EF%BF%BD?%EF%BF%BD#%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  // A tab between the two bytes of one character does not join them.
  EXPECT_EQ(parsed("https://h/\xC3\t\xA9").pathname(), "/%EF%BF%BD%EF%BF%BD");
  // In a domain it fails, raw or percent-encoded.
  EXPECT_FALSE(Url::parse("https://\xFF.example/").ok());
  // Percent-decoding happens before the host check, so the encoded byte fails like the raw one.
  EXPECT_FALSE(Url::parse("https://%FF.example/").ok());
  // A NUL is a code point like any other: encoded in a path, forbidden in a host.
  EXPECT_EQ(parsed("https://h/a\0b"s).pathname(), "/a%00b");
  EXPECT_FALSE(Url::parse("https://h\0.example/"s).ok());
  EXPECT_FALSE(Url::parse("https://h%00.example/"s).ok());
  EXPECT_FALSE(Url::parse("https://\xC3\xA9%00.example/"s).ok());
}

TEST(UrlEquality, ComparesTheSerializations) {
  // Case, the default port and dot segments are normalized before comparing, so these serialize
  // alike.
  EXPECT_EQ(parsed("HTTPS://App.Example:443/a/../b"), parsed("https://app.example/b"));
  // A trailing "#" or "?" is part of the serialization, so it makes URLs unequal.
  EXPECT_NE(parsed("https://app.example/b"), parsed("https://app.example/b#"));
  EXPECT_NE(parsed("https://app.example/b"), parsed("https://app.example/b?"));
}

// Serializing a parsed URL and parsing the result gives the same URL, for
// every URL that the tables parse.
TEST(UrlRoundTrip, SerializationReparsesToTheSameUrl) {
  int checked = 0;
  for (const url_test::UrlCase& c : url_test::load_url_cases()) {
    platform::Result<Url> url = c.base ? Url::parse(c.input, *c.base) : Url::parse(c.input);
    // Inputs that fail to parse have no serialization to round-trip and are skipped.
    if (!url) continue;
    ++checked;
    platform::Result<Url> again = Url::parse(url->href());
    ASSERT_TRUE(again.ok()) << c.input << " -> " << url->href();
    EXPECT_EQ(again->href(), url->href()) << c.input;
    EXPECT_EQ(again->pathname(), url->pathname()) << c.input;
    EXPECT_EQ(again->has_host(), url->has_host()) << c.input;
    EXPECT_EQ(again->query(), url->query()) << c.input;
    EXPECT_EQ(again->fragment(), url->fragment()) << c.input;
  }
  // Requiring more than 500 parsed cases catches a table that loads short or not at all.
  EXPECT_GT(checked, 500);
}

TEST(WptData, LoneSurrogateEscapesBecomeReplacementCharacters) {
  EXPECT_EQ(url_test::replace_lone_surrogates(R"(["a\uD800b"])"), R"(["a\uFFFDb"])");
  EXPECT_EQ(url_test::replace_lone_surrogates(R"(["\uDFFF\uD83D\uDE00"])"),
            R"(["\uFFFD\uD83D\uDE00"])");
  EXPECT_EQ(url_test::replace_lone_surrogates(R"(["\uD800\uD800\uDC00"])"),
            R"(["\uFFFD\uD800\uDC00"])");
  // An escaped backslash followed by "uD800" is no escape.
  EXPECT_EQ(url_test::replace_lone_surrogates(R"(["\\uD800"])"), R"(["\\uD800"])");
}

}  // namespace
