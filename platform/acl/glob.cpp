/*
 * Compiles a shell-style pattern into a list of single-character tokens and matches whole strings
 * against it, reading pattern and text as UTF-8 code points with the same decoder. compile walks
 * the pattern once, turning stars, question marks, bracket classes and escapes into tokens. A
 * pattern without wildcards keeps its unescaped text, so that matches becomes a plain string
 * comparison. Otherwise matches runs a greedy scan that can fall back to only the most recent
 * star.
 */
#include "platform/acl/glob.hpp"

#include <cstdint>
#include <optional>

namespace platform::acl {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// One code point from s at i, advancing i. A byte that starts no valid
// sequence reads as U+FFFD and is skipped alone.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  // Bytes are read as unsigned so that the mask tests below work even where char is signed.
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length;
  char32_t c;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    ++i;
    return REPLACEMENT;
  }
  // A sequence cut short by the end of the string yields U+FFFD and advances only one byte, so the
  // bytes after the lead are read again on their own.
  if (i + length > s.size()) {
    ++i;
    return REPLACEMENT;
  }
  // Each continuation byte must be 10xxxxxx and adds six bits: "C3 A9" gives 0x03, then (0x03 <<
  // 6) | 0x29 = 0xE9.
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return REPLACEMENT;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  return c;
}

// Encodes a code point back to UTF-8; compile uses it to build the plain comparison text from
// literal tokens.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool Glob::Token::accepts(char32_t c) const {
  switch (kind) {
    case Kind::literal:
      return c == ch;
    case Kind::any:
      return true;
    // A star never accepts a character here, because matches handles star tokens before it calls
    // accepts.
    case Kind::star:
      return false;
    // The first range that holds c decides; a negated set accepts exactly the characters that no
    // range holds.
    case Kind::set:
      for (const Range& r : ranges)
        if (r.first <= c && c <= r.last) return !negated;
      return negated;
  }
  return false;
}

Result<Glob> Glob::compile(std::string_view pattern) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  auto fail = [&](std::string_view why) {
    return Error{"invalid glob \"" + glob.pattern_ + "\": " + std::string(why)};
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char32_t c = next_code_point(pattern, i);
    Token token;
    if (c == '*') {
      // Any wildcard clears plain_, but an escaped one does not: "a\*b" stays plain, with the text
      // "a*b".
      glob.plain_ = false;
      // A run of stars is one star.
      if (!glob.tokens_.empty() && glob.tokens_.back().kind == Token::Kind::star) continue;
      token.kind = Token::Kind::star;
    } else if (c == '?') {
      glob.plain_ = false;
      token.kind = Token::Kind::any;
    } else if (c == '[') {
      glob.plain_ = false;
      token.kind = Token::Kind::set;
      // The negation mark is checked on the raw byte, which works because both "!" and "^" are
      // ASCII.
      if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        token.negated = true;
        ++i;
      }
      bool closed = false;
      // Because of this flag, "[]a]" holds "]" and "a" instead of ending empty.
      bool first = true;
      while (i < pattern.size()) {
        char32_t low = next_code_point(pattern, i);
        // A "]" right after the opening is a member, not the end.
        if (low == ']' && !first) {
          closed = true;
          break;
        }
        first = false;
        // Inside a class a backslash takes the next code point literally, so "[\]]" holds "]"; a
        // backslash at the very end leaves the class unclosed.
        if (low == '\\') {
          if (i == pattern.size()) break;
          low = next_code_point(pattern, i);
        }
        char32_t high = low;
        // "-" before the closing bracket is a member of its own.
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
          ++i;
          high = next_code_point(pattern, i);
          if (high == '\\') {
            if (i == pattern.size()) break;
            high = next_code_point(pattern, i);
          }
          // "[z-a]" is rejected rather than compiled to a set that can never match.
          if (high < low) return fail("range out of order");
        }
        token.ranges.push_back({low, high});
      }
      if (!closed) return fail("unclosed \"[\"");
    } else if (c == '\\') {
      if (i == pattern.size()) return fail("\"\\\" at the end");
      token.kind = Token::Kind::literal;
      token.ch = next_code_point(pattern, i);
    } else {
      token.kind = Token::Kind::literal;
      token.ch = c;
    }
    glob.tokens_.push_back(std::move(token));
  }
  // Only literal tokens can be present here, since every other kind clears plain_.
  if (glob.plain_)
    for (const Token& token : glob.tokens_) append_utf8(glob.plain_text_, token.ch);
  return glob;
}

bool Glob::matches(std::string_view text) const {
  if (plain_) return text == plain_text_;
  // Greedy scan that, on a mismatch, lets the last star take one more
  // character; with single-character tokens this never needs more.
  std::size_t t = 0;  // token index
  std::size_t i = 0;  // byte offset in text
  std::optional<std::size_t> star_token;
  std::size_t star_text = 0;
  while (i < text.size()) {
    // Reaching a star records a backtrack point: the token after it and the text offset where the
    // star's run starts out empty.
    if (t < tokens_.size() && tokens_[t].kind == Token::Kind::star) {
      star_token = t++;
      star_text = i;
      continue;
    }
    std::size_t next = i;
    const char32_t c = next_code_point(text, next);
    if (t < tokens_.size() && tokens_[t].accepts(c)) {
      ++t;
      i = next;
      continue;
    }
    // A mismatch with no earlier star means that no way of splitting the text can match.
    if (!star_token) return false;
    // Restarts after the star, with the star taking one more code point: "*b" against "ab" first
    // fails on "a", then retries from offset 1, where "b" matches.
    t = *star_token + 1;
    next_code_point(text, star_text);
    i = star_text;
  }
  while (t < tokens_.size() && tokens_[t].kind == Token::Kind::star) ++t;
  return t == tokens_.size();
}

}  // namespace platform::acl
