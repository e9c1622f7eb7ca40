// URL patterns as the command-access check uses them, and the behaviour of
// the API around the standard's algorithms.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/url/url.hpp"
#include "platform/url/url_pattern.hpp"

namespace {

using platform::url::parse_url_pattern_string;
using platform::url::Url;
using platform::url::UrlPattern;
using platform::url::UrlPatternInit;
using platform::url::UrlPatternOptions;

UrlPattern compile(const std::string& pattern) {
  platform::Result<UrlPattern> compiled = UrlPattern::create(pattern);
  EXPECT_TRUE(compiled) << pattern << ": " << compiled.error().message;
  return compiled ? *compiled : *UrlPattern::create(UrlPatternInit{});
}

struct MatchCase {
  const char* pattern;
  const char* url;
  bool matches;
};

// The remote contexts of the access check: a subdomain of the maker's domain
// over https on the default port, and the local development origin.
TEST(UrlPatternAccess, RemotePatternsAcceptTheirOriginsOnly) {
  const MatchCase cases[] = {
      {"https://*.quorvanta.example/*", "https://app.quorvanta.example/x?y#z", true},
      {"https://*.quorvanta.example/*", "https://app.quorvanta.example/", true},
      {"https://*.quorvanta.example/*", "https://a.b.quorvanta.example/deep/path", true},
      {"https://*.quorvanta.example/*", "https://APP.Quorvanta.Example/x", true},
      {"https://*.quorvanta.example/*", "https://user:secret@app.quorvanta.example/", true},
      {"https://*.quorvanta.example/*", "https://app.quorvanta.example:443/", true},
      {"https://*.quorvanta.example/*", "https://quorvanta.example/", false},
      {"https://*.quorvanta.example/*", "http://app.quorvanta.example/", false},
      {"https://*.quorvanta.example/*", "https://app.quorvanta.example.evil.test/", false},
      {"https://*.quorvanta.example/*", "https://app.quorvanta.example:8443/", false},
      {"https://*.quorvanta.example/*", "https://evilquorvanta.example/", false},
      {"https://*.quorvanta.example/*", "wss://app.quorvanta.example/", false},
      {"http://localhost:5173/*", "http://localhost:5173/", true},
      {"http://localhost:5173/*", "http://localhost:5173/src/main.ts?t=1#top", true},
      {"http://localhost:5173/*", "http://localhost:5174/", false},
      {"http://localhost:5173/*", "http://localhost/", false},
      {"http://localhost:5173/*", "https://localhost:5173/", false},
      {"http://localhost:5173/*", "http://127.0.0.1:5173/", false},
  };
  for (const MatchCase& c : cases) {
    UrlPattern pattern = compile(c.pattern);
    EXPECT_EQ(pattern.test(c.url), c.matches) << c.pattern << " against " << c.url;
    platform::Result<Url> url = Url::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(pattern.test(*url), c.matches) << c.pattern << " against the record of " << c.url;
  }
}

// The examples that open the URL Pattern Standard.
TEST(UrlPatternApi, TheStandardsIntroductoryExamples) {
  const struct {
    const char* pattern;
    const char* base;
    const char* url;
    bool matches;
  } cases[] = {
      {"https://example.com/:category/*", nullptr, "https://example.com/products/", true},
      {"https://example.com/:category/*", nullptr,
       "https://example.com/blog/our-greatest-product-ever", true},
      {"https://example.com/:category/*", nullptr, "https://example.com/", false},
      {"https://example.com/:category/*", nullptr, "http://example.com/products/", false},
      {"https://example.com/:category/*", nullptr,
       "https://example.com:8443/blog/our-greatest-product-ever", false},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "https://shop.example/products/74205#reviews", true},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "https://kathryn@voyager.shop.example/products/74656#reviews", true},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "http://insecure.shop.example/products/1701#reviews", true},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "https://shop.example/products/2000", false},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "http://shop.example:8080/products/0#reviews", false},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "https://nx.shop.example/products/01?speed=5#reviews", false},
      {"http{s}?://{:subdomain.}?shop.example/products/:id([0-9]+)#reviews", nullptr,
       "https://shop.example/products/chair#reviews", false},
      {"../admin/*", "https://discussion.example/forum/?page=2",
       "https://discussion.example/admin/", true},
      {"../admin/*", "https://discussion.example/forum/?page=2",
       "https://edd:librarian@discussion.example/admin/update?id=1", true},
      {"../admin/*", "https://discussion.example/forum/?page=2",
       "https://discussion.example/forum/admin/", false},
      {"../admin/*", "https://discussion.example/forum/?page=2",
       "http://discussion.example:8080/admin/update?id=1", false},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> base;
    if (c.base) base = c.base;
    platform::Result<UrlPattern> pattern = UrlPattern::create(c.pattern, base);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error().message;
    EXPECT_EQ(pattern->test(c.url), c.matches) << c.pattern << " against " << c.url;
  }
}

TEST(UrlPatternAccess, ComponentsOfTheRemotePatterns) {
  UrlPattern remote = compile("https://*.quorvanta.example/*");
  EXPECT_EQ(remote.protocol(), "https");
  EXPECT_EQ(remote.username(), "*");
  EXPECT_EQ(remote.hostname(), "*.quorvanta.example");
  EXPECT_EQ(remote.port(), "");
  EXPECT_EQ(remote.pathname(), "/*");
  EXPECT_EQ(remote.search(), "*");
  EXPECT_EQ(remote.hash(), "*");
  EXPECT_FALSE(remote.has_regexp_groups());

  UrlPattern local = compile("http://localhost:5173/*");
  EXPECT_EQ(local.hostname(), "localhost");
  EXPECT_EQ(local.port(), "5173");
}

TEST(UrlPatternApi, TheConstructorStringBecomesAnInit) {
  platform::Result<UrlPatternInit> init = parse_url_pattern_string("https://*.example.com/*");
  ASSERT_TRUE(init) << init.error().message;
  EXPECT_EQ(init->protocol, "https");
  EXPECT_EQ(init->hostname, "*.example.com");
  EXPECT_EQ(init->port, "");
  EXPECT_EQ(init->pathname, "/*");
  EXPECT_EQ(init->username, std::nullopt);
  EXPECT_EQ(init->search, std::nullopt);
  EXPECT_EQ(init->base_url, std::nullopt);

  platform::Result<UrlPatternInit> relative =
      parse_url_pattern_string("../admin/*", "https://discussion.example/forum/?page=2");
  ASSERT_TRUE(relative) << relative.error().message;
  EXPECT_EQ(relative->pathname, "../admin/*");
  EXPECT_EQ(relative->base_url, "https://discussion.example/forum/?page=2");
  platform::Result<UrlPattern> resolved = UrlPattern::create(*relative);
  ASSERT_TRUE(resolved) << resolved.error().message;
  EXPECT_EQ(resolved->pathname(), "/admin/*");
  EXPECT_TRUE(resolved->test("https://discussion.example/admin/update?id=1"));
  EXPECT_FALSE(resolved->test("https://discussion.example/forum/admin/"));

  platform::Result<UrlPatternInit> without_base = parse_url_pattern_string("/foo");
  ASSERT_FALSE(without_base);
  EXPECT_NE(without_base.error().message.find("relative"), std::string::npos);
}

// Patterns that fail come back as errors that say which component and why.
TEST(UrlPatternApi, InvalidPatternsAreErrorValues) {
  const struct {
    const char* pattern;
    const char* says;
  } cases[] = {
      {"https://example.com/:id(", "pathname"},
      {"https://example.com/:id/:id", "used twice"},
      {"https://exa mple.com/", "hostname"},
      {"https://example.com:99999/", "port"},
      {"https://example.com/(\\m)", "invalid escape"},
      {"https://example.com/:id(a{2)", "quantifier"},
      {"https://example.com/:id([z-a])", "out of order"},
  };
  for (const auto& c : cases) {
    platform::Result<UrlPattern> pattern = UrlPattern::create(c.pattern);
    ASSERT_FALSE(pattern) << c.pattern;
    EXPECT_NE(pattern.error().message.find(c.says), std::string::npos)
        << c.pattern << ": " << pattern.error().message;
  }
}

// Syntax that PCRE2 reads but ECMAScript rejects must be rejected, or a
// pattern could compile here that no browser compiles.
TEST(UrlPatternRegexp, RejectsWhatEcmaScriptRejects) {
  const char* const cases[] = {
      "/:x((?>a))",      // atomic group
      "/:x(a++)",        // possessive quantifier
      "/:x(\\Qa\\E)",    // quoting
      "/:x((?#c)a)",     // comment
      "/:x((?R))",       // recursion
      "/:x(\\h)",        // horizontal space
      "/:x(a{,2})",      // a quantifier without a minimum
      "/:x(a{)",         // a lone brace
      "/:x([a-])",       // a class with a trailing "-" (flag v)
      "/:x([{])",        // an unescaped class syntax character (flag v)
      "/:x([a&&&b])",    // a reserved double punctuator
      "/:x(\\k<y>)",     // a reference to no group
      "/:x(\\2)",        // a backreference to no group
      "/:x(\\p{Nope})",  // an unknown property
      "/:x((?i-i:a))",   // a flag both set and cleared
      "/:x(^*)",         // a repeated assertion
  };
  for (const char* pattern : cases) {
    EXPECT_FALSE(UrlPattern::create(UrlPatternInit{.pathname = pattern})) << pattern;
  }
}

// The regular expressions match as ECMAScript's do, with flag "v".
TEST(UrlPatternRegexp, MatchesAsEcmaScriptDoes) {
  const struct {
    const char* pathname;
    const char* input;
    bool matches;
  } cases[] = {
      // A v-mode nested class is a set of its code points, not a POSIX class.
      {"/([[:alpha:]]+)", "/aha:", true},
      {"/([[:alpha:]]+)", "/bee", false},
      // Set operations.
      {"/([\\w--\\d]+)", "/abc", true},
      {"/([\\w--\\d]+)", "/ab1", false},
      {"/([[a-z]&&[^aeiou]]+)", "/xyz", true},
      {"/([[a-z]&&[^aeiou]]+)", "/xaz", false},
      // "[^]" is any code point, "[]" none.
      {"/([^]+)", "/any", true},
      {"/(a[]?)", "/a", true},
      // Backreferences, by number and by name, and lookaround.
      {"/(a|b)-(\\1)", "/b-b", true},
      {"/(a|b)-(\\1)", "/a-b", false},
      {"/:x((?<c>[a-z])\\k<c>)", "/zz", true},
      {"/:x((?<c>[a-z])\\k<c>)", "/zy", false},
      {"/(a(?=b)b)", "/ab", true},
      {"/:x([a-z](?<!a)b)", "/cb", true},
      {"/:x([a-z](?<!a)b)", "/ab", false},
      // Modifiers.
      {"/((?i:ABC))", "/abc", true},
      {"/(ABC)", "/abc", false},
      // Escapes.
      {"/(\\x41\\u0042\\u{43})", "/ABC", true},
      // The regular expression sees the canonical, percent-encoded input.
      {"/(\\u{1F600})", "/\xF0\x9F\x98\x80", false},
      {"/(%F0%9F%98%80)", "/\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) {
    platform::Result<UrlPattern> pattern =
        UrlPattern::create(UrlPatternInit{.pathname = c.pathname});
    ASSERT_TRUE(pattern) << c.pathname << ": " << pattern.error().message;
    EXPECT_EQ(pattern->test(UrlPatternInit{.pathname = c.input}), c.matches)
        << c.pathname << " against " << c.input;
  }
}

// Case-insensitively, sets are built from case-folded code points, so a
// complement or a difference leaves out every case of what it removes.
TEST(UrlPatternRegexp, IgnoreCaseFoldsSetsAsEcmaScriptDoes) {
  const struct {
    const char* pathname;
    const char* input;
    bool matches;
  } cases[] = {
      {"/(\\W)", "/k", false},          {"/(\\W)", "/s", false},
      {"/(\\W)", "/-", true},           {"/(\\w)", "/K", true},
      {"/([^a-z])", "/A", false},       {"/([[^a-z]])", "/A", false},
      {"/([[a-z]--[A]])", "/a", false}, {"/([[a-z]--[A]])", "/B", true},
      {"/([\\w&&[K]])", "/k", true},    {"/(\\P{Ll})", "/a", false},
      {"/((?-i:a)b)", "/aB", true},     {"/((?-i:a)b)", "/AB", false},
  };
  for (const auto& c : cases) {
    platform::Result<UrlPattern> pattern =
        UrlPattern::create(UrlPatternInit{.pathname = c.pathname}, UrlPatternOptions{true});
    ASSERT_TRUE(pattern) << c.pathname << ": " << pattern.error().message;
    EXPECT_EQ(pattern->test(UrlPatternInit{.pathname = c.input}), c.matches)
        << c.pathname << " against " << c.input;
  }
}

TEST(UrlPatternApi, IgnoreCaseAppliesToThePathAndAfter) {
  UrlPatternInit init{.protocol = "https", .hostname = "example.com", .pathname = "/Foo/:id"};
  platform::Result<UrlPattern> sensitive = UrlPattern::create(init);
  platform::Result<UrlPattern> insensitive = UrlPattern::create(init, UrlPatternOptions{true});
  ASSERT_TRUE(sensitive && insensitive);
  EXPECT_FALSE(sensitive->test("https://example.com/fOO/7"));
  EXPECT_TRUE(insensitive->test("https://example.com/fOO/7"));
  std::optional<platform::url::UrlPatternResult> result =
      insensitive->exec("https://example.com/fOO/Seven");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pathname.groups.at("id"), "Seven");
}

TEST(UrlPatternApi, ExecReportsInputsAndGroups) {
  UrlPattern pattern = compile("https://:sub.example.com/books/:id{/:part}?");
  std::optional<platform::url::UrlPatternResult> result =
      pattern.exec("/books/12", "https://shop.example.com/");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->inputs, (std::vector<std::string>{"/books/12", "https://shop.example.com/"}));
  EXPECT_EQ(result->hostname.groups.at("sub"), "shop");
  EXPECT_EQ(result->pathname.input, "/books/12");
  EXPECT_EQ(result->pathname.groups.at("id"), "12");
  // A group that takes no part in the match is there, without a value.
  ASSERT_TRUE(result->pathname.groups.contains("part"));
  EXPECT_EQ(result->pathname.groups.at("part"), std::nullopt);

  EXPECT_FALSE(pattern.exec("/books/12", "not a url"));
  EXPECT_FALSE(pattern.exec("https://shop.example.com/music/1"));
}

TEST(UrlPatternApi, CopiesShareTheCompiledPatternAcrossThreads) {
  std::optional<UrlPattern> original = compile("https://*.quorvanta.example/*");
  const UrlPattern copy = *original;
  original.reset();
  std::vector<std::thread> threads;
  std::vector<int> matched(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&copy, &matched, t] {
      for (int i = 0; i < 500; ++i) {
        if (copy.test("https://app.quorvanta.example/" + std::to_string(i))) ++matched[t];
        if (copy.test("https://quorvanta.example/")) --matched[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(matched, std::vector<int>(4, 500));
}

// Hostile patterns and inputs end in an error or a non-match, never a crash
// or a hang.
TEST(UrlPatternApi, HostileInputIsBounded) {
  std::string nested = "/:x(";
  for (int i = 0; i < 5000; ++i) nested += "(?:";
  nested += "a";
  for (int i = 0; i < 5000; ++i) nested += ")";
  nested += ")";
  EXPECT_FALSE(UrlPattern::create(UrlPatternInit{.pathname = nested}));

  std::string braces(20000, '{');
  EXPECT_FALSE(UrlPattern::create("https://example.com/" + braces));
  EXPECT_FALSE(UrlPattern::create(std::string("https://\xff\xfe/\xc0")));

  // Catastrophic backtracking runs into PCRE2's match limit.
  platform::Result<UrlPattern> slow =
      UrlPattern::create(UrlPatternInit{.pathname = "/:x((?:a|aa)+b)"});
  ASSERT_TRUE(slow);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(slow->test(UrlPatternInit{.pathname = "/" + std::string(60, 'a') + "cb"}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
