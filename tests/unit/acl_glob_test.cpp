/*
 * Tests Glob::compile and Glob::matches. A compiled pattern must match the whole text, with *, ?,
 * bracket classes (negated by ! or ^, with ranges), backslash escapes, and one UTF-8 character
 * counting as a single character. It also checks that pattern() returns the source text unchanged
 * and that malformed patterns are refused with the pattern named.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/acl/glob.hpp"

namespace {

using platform::acl::Glob;

TEST(AclGlob, MatchesTheWholeText) {
  struct Case {
    std::string pattern;
    std::string text;
    bool matches;
  };
  // Notable cases: a ] right after [ is a literal member, a - at the end of a class is literal,
  // and "*aab" on "aaab" only matches if * gives back a character it first took.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "mainx", false},
      {"main", "xmain", false},
      {"main", "splash", false},
      {"main", "Main", false},
      {"main", "", false},
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {"*", "any label", true},
      {"main*", "main", true},
      {"main*", "main2", true},
      {"main*", "amain", false},
      {"*main", "mymain", true},
      {"*main", "mains", false},
      {"m**n", "mn", true},
      {"*a*b", "xaxb", true},
      {"*a*b", "xab", true},
      {"*a*b", "xba", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "acb", false},
      {"*aab", "aaab", true},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"m?in", "maain", false},
      {"[ms]ain", "main", true},
      {"[ms]ain", "sain", true},
      {"[ms]ain", "rain", false},
      {"[!m]ain", "rain", true},
      {"[!m]ain", "main", false},
      {"[^m]ain", "main", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[a-cx-z]", "y", true},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[a-]", "b", false},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"a[*]", "a*", true},
      {"a[*]", "ab", false},
      // Characters, not bytes.
      {"?", "\xC3\xA9", true},
      {"??", "\xC3\xA9", false},
      {"[\xC3\xA9]", "\xC3\xA9", true},
      {"caf\xC3\xA9*", "caf\xC3\xA9-2", true},
  };
  for (const Case& c : cases) {
    auto glob = Glob::compile(c.pattern);
    // compile returns an expected-like value, so the error message is printed when a valid pattern
    // is refused.
    ASSERT_TRUE(glob) << c.pattern << ": " << glob.error().message;
    EXPECT_EQ(glob->matches(c.text), c.matches) << '"' << c.pattern << "\" on \"" << c.text << '"';
    // The stored pattern text is kept byte for byte, which callers rely on when describing
    // entries.
    EXPECT_EQ(glob->pattern(), c.pattern);
  }
}

TEST(AclGlob, RejectsMalformedPatterns) {
  // The malformed patterns are: unclosed classes, empty and negated-empty classes, a trailing lone
  // backslash, a reversed range, and a range whose end is a bare backslash.
  for (const std::string pattern : {"[abc", "[]", "[!]", "main[", "a\\", "[z-a]", "[a-\\"}) {
    auto glob = Glob::compile(pattern);
    ASSERT_FALSE(glob) << pattern;
    // Each error message must quote the offending pattern so a bad capability can be traced.
    EXPECT_NE(glob.error().message.find(pattern), std::string::npos) << glob.error().message;
  }
}

}  // namespace
