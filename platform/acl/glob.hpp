#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace platform::acl {

// A shell-style pattern matched against a whole string: `*` any run of
// characters, `?` one character, `[abc]`, `[a-z]` and `[!a-z]` (or `[^a-z]`)
// one character of a class, `\` takes the next character literally.
// Characters are UTF-8 code points.
class Glob {
 public:
  static Result<Glob> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Token {
    enum class Kind { literal, any, star, set } kind;
    char32_t ch = 0;
    bool negated = false;
    std::vector<Range> ranges;

    bool accepts(char32_t c) const;
  };

  Glob() = default;

  std::string pattern_;
  std::vector<Token> tokens_;
  // No wildcard at all: a plain comparison with the unescaped text.
  bool plain_ = true;
  std::string plain_text_;
};

}  // namespace platform::acl
