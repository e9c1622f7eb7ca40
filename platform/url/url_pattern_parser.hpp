#pragma once

// Pattern strings: the tokenizer, the pattern parser, and the regular
// expressions and pattern strings generated from a part list.
// https://urlpattern.spec.whatwg.org/#pattern-strings

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace platform::url::detail {

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType {
  open,
  close,
  regexp,
  name,
  plain_char,
  escaped_char,
  other_modifier,
  asterisk,
  end,
  invalid_char,
};

// https://urlpattern.spec.whatwg.org/#token; index counts code points.
struct Token {
  TokenType type = TokenType::invalid_char;
  std::size_t index = 0;
  std::u32string value;
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy { strict, lenient };

// https://urlpattern.spec.whatwg.org/#tokenize
Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first);

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class PartModifier { none, optional, zero_or_more, one_or_more };

// https://urlpattern.spec.whatwg.org/#part; the strings are UTF-8.
struct Part {
  PartType type = PartType::fixed_text;
  std::string value;
  PartModifier modifier = PartModifier::none;
  std::string name;
  std::string prefix;
  std::string suffix;
};

// https://urlpattern.spec.whatwg.org/#options-header; a code point of 0
// stands for the empty string.
struct PatternOptions {
  char delimiter = 0;
  char prefix = 0;
  bool ignore_case = false;
};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = Result<std::string> (*)(std::string_view);

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Result<std::vector<Part>> parse_pattern_string(std::u32string_view input,
                                               const PatternOptions& options,
                                               EncodingCallback encode);

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
struct RegexpAndNames {
  std::string regexp;  // ECMAScript syntax
  std::vector<std::string> names;
};
RegexpAndNames generate_regexp_and_names(const std::vector<Part>& parts,
                                         const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input);

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input);

}  // namespace platform::url::detail
