/*
 * Checks that `parse_semantic_version` splits valid text into major, minor, patch, pre-release and
 * build parts, and rejects every malformed form listed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/semver.hpp"

namespace {

using platform::SemanticVersion;

TEST(SemanticVersion, ParsesVersions) {
  struct Case {
    std::string text;
    // Fields in order: major, minor, patch, pre-release, build metadata.
    SemanticVersion expected;
  };
  // The last case is the largest unsigned 64-bit value, so each numeric field holds a full 64-bit
  // number.
  const Case cases[] = {
      {"1.0.9", {1, 0, 9, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha", {1, 2, 3, "alpha", ""}},
      {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
      {"1.2.3-0.3.7", {1, 2, 3, "0.3.7", ""}},
      {"1.2.3-x.7.z.92", {1, 2, 3, "x.7.z.92", ""}},
      {"1.2.3-rc-1", {1, 2, 3, "rc-1", ""}},
      {"1.2.3-0a", {1, 2, 3, "0a", ""}},
      {"1.2.3+001", {1, 2, 3, "", "001"}},
      {"1.2.3+exp.sha.5114f85", {1, 2, 3, "", "exp.sha.5114f85"}},
      {"1.2.3+build-7", {1, 2, 3, "", "build-7"}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
      {"1.0.0-beta-x+b-y", {1, 0, 0, "beta-x", "b-y"}},
      {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}},
  };
  for (const Case& c : cases) {
    auto parsed = platform::parse_semantic_version(c.text);
    // ASSERT stops at the first text that fails and prints the parser's own error message.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(SemanticVersion, RejectsWhatIsNoSemanticVersion) {
  // Rejected forms include leading zeros in the numbers or in numeric pre-release parts, empty
  // parts, whitespace, non-ASCII, a value one above the 64-bit maximum, and an embedded NUL.
  const std::string cases[] = {
      "",
      "1",
      "1.0",
      "1.0.9.1",
      "1..9",
      ".1.0",
      "1.0.",
      "v1.0.9",
      " 1.0.9",
      "1.0.9 ",
      "01.0.9",
      "1.00.9",
      "1.0.09",
      "-1.0.9",
      "+1.0.9",
      "1.a.9",
      "1.0.9a",
      "1.0.9-",
      "1.0.9+",
      "1.0.9-+b",
      "1.0.9-a..b",
      "1.0.9-.a",
      "1.0.9-a.",
      "1.0.9-01",
      "1.0.9-a.00",
      "1.0.9-a_b",
      "1.0.9-ä",
      "1.0.9+a..b",
      "1.0.9+a+b",
      "1.0.9+a b",
      "18446744073709551616.0.0",
      std::string("1.0.9\0", 6),
  };
  // The text is quoted in the message so that leading or trailing spaces stay visible.
  for (const std::string& text : cases)
    EXPECT_FALSE(platform::parse_semantic_version(text)) << '"' << text << '"';
}

}  // namespace
