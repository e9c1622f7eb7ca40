// The web-platform-tests URL tables, run through the parser. Each table has a
// recorded pass count that may only go up.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "platform/url/url.hpp"
#include "wpt_data.hpp"

namespace {

using platform::url::Url;

// Raise these when more cases pass; never lower them.
constexpr int URL_TEST_DATA_PASSING = 891;
constexpr int TO_ASCII_PASSING = 80;

// Maps a table component name to the Url getter; any other name (in check_case only "origin")
// gives the serialized origin. Call it only on a successful parse, since it dereferences url.
std::string text_of(const platform::Result<Url>& url, const std::string& component) {
  const Url& u = *url;
  if (component == "href") return u.href();
  if (component == "protocol") return u.protocol();
  if (component == "username") return u.username();
  if (component == "password") return u.password();
  if (component == "host") return u.host();
  if (component == "hostname") return u.hostname();
  if (component == "port") return u.port();
  if (component == "pathname") return u.pathname();
  if (component == "search") return u.search();
  if (component == "hash") return u.hash();
  return u.origin().serialize();
}

// What is wrong with the parse of one case; empty when it passes.
std::string check_case(const url_test::UrlCase& c) {
  platform::Result<Url> url = c.base ? Url::parse(c.input, *c.base) : Url::parse(c.input);
  // A failure case passes only when parsing fails; a successful parse is reported with the href it
  // produced.
  if (c.failure) return url ? "parsed as " + url->href() : "";
  if (!url) return "failed: " + url.error().message;
  std::string problems;
  for (const char* component : {"href", "protocol", "username", "password", "host", "hostname",
                                "port", "pathname", "search", "hash", "origin"}) {
    // Components the case object omits are not compared, so a case listing only "href" checks one
    // value.
    if (!c.expected.contains(component)) continue;
    std::string expected = c.expected.at(component).get<std::string>();
    std::string actual = text_of(url, component);
    if (actual != expected) {
      // Mismatches accumulate, so one case can report several components in one message.
      problems += std::string(component) + " is \"" + actual + "\", not \"" + expected + "\"; ";
    }
  }
  return problems;
}

TEST(WptUrlTestData, PassesAtLeastTheRecordedCount) {
  std::vector<url_test::UrlCase> cases = url_test::load_url_cases();
  // Stops at once, with a clearer failure than the count check, when 800 or fewer cases load.
  ASSERT_GT(cases.size(), 800u);
  int passing = 0;
  for (const url_test::UrlCase& c : cases) {
    std::string problems = check_case(c);
    if (problems.empty()) {
      ++passing;
    } else {
      std::cout << "  FAIL \"" << c.input << "\" base \"" << c.base.value_or("(none)")
                << "\": " << problems << "\n";
    }
  }
  std::cout << "urltestdata.json: " << passing << " of " << cases.size() << " cases pass\n";
  // This is only a floor: more passes still succeed, and the printed count shows when the constant
  // can be raised.
  EXPECT_GE(passing, URL_TEST_DATA_PASSING);
}

TEST(WptToAscii, PassesAtLeastTheRecordedCount) {
  std::vector<url_test::HostCase> cases = url_test::load_host_cases();
  ASSERT_GT(cases.size(), 50u);
  int passing = 0;
  for (const url_test::HostCase& c : cases) {
    platform::Result<Url> url = Url::parse("https://" + c.input + "/x");
    bool pass;
    if (!c.output) {
      pass = !url;
    } else {
      // host and hostname must both equal the output, which holds only without a port; the
      // pathname and href checks make sure nothing else of the input ended up in the URL.
      pass = url && url->host() == *c.output && url->hostname() == *c.output &&
             url->pathname() == "/x" && url->href() == "https://" + *c.output + "/x";
    }
    if (pass) {
      ++passing;
    } else {
      std::cout << "  FAIL \"" << c.input << "\": expected "
                << (c.output ? "\"" + *c.output + "\"" : "failure") << ", got "
                << (url ? "\"" + url->host() + "\"" : "failure: " + url.error().message) << "\n";
    }
  }
  std::cout << "toascii.json: " << passing << " of " << cases.size() << " cases pass\n";
  EXPECT_GE(passing, TO_ASCII_PASSING);
}

}  // namespace
