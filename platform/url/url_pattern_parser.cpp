#include "platform/url/url_pattern_parser.hpp"

#include <unicode/uchar.h>

#include <optional>
#include <utility>

#include "platform/url/percent_encoding.hpp"

namespace platform::url::detail {

namespace {

// The first code point of a UTF-8 string, if there is one.
std::optional<char32_t> first_code_point(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  std::size_t length = 1;
  while (length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return utf8_decode(utf8.substr(0, length))[0];
}

std::string describe(char32_t c) {
  std::string text = "\"";
  append_utf8(c, text);
  return text + "\"";
}

// https://urlpattern.spec.whatwg.org/#tokenizer
class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Result<std::vector<Token>> run();

 private:
  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_next_code_point() { code_point_ = input_[next_index_++]; }
  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  void seek_and_get_next_code_point(std::size_t index) {
    next_index_ = index;
    get_next_code_point();
  }
  // https://urlpattern.spec.whatwg.org/#add-a-token
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    tokens_.push_back({type, index_, std::u32string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
  void add_token(TokenType type) { add_token(type, next_index_, index_); }
  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error; false
  // when the error ends the tokenizing.
  bool tokenizing_error(std::size_t next_position, std::size_t value_position,
                        const std::string& what) {
    if (policy_ == TokenizePolicy::strict) {
      error_ = what + " at position " + std::to_string(value_position);
      return false;
    }
    add_token(TokenType::invalid_char, next_position, value_position);
    return true;
  }
  // The regexp group that starts at index_; false on a strict error.
  bool regexp_group();

  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
  std::string error_;
};

Result<std::vector<Token>> Tokenizer::run() {
  const std::size_t length = input_.size();
  // 4. While tokenizer's index is less than tokenizer's input's code point length:
  while (index_ < length) {
    // 1. Run seek and get the next code point given tokenizer and tokenizer's index.
    seek_and_get_next_code_point(index_);
    if (code_point_ == '*') {
      add_token(TokenType::asterisk);
    } else if (code_point_ == '+' || code_point_ == '?') {
      add_token(TokenType::other_modifier);
    } else if (code_point_ == '\\') {
      // A backslash escapes the next code point; at the end it escapes nothing.
      if (index_ == length - 1) {
        if (!tokenizing_error(next_index_, index_, "a pattern may not end in \"\\\"")) break;
        continue;
      }
      std::size_t escaped_index = next_index_;
      get_next_code_point();
      add_token(TokenType::escaped_char, next_index_, escaped_index);
    } else if (code_point_ == '{') {
      add_token(TokenType::open);
    } else if (code_point_ == '}') {
      add_token(TokenType::close);
    } else if (code_point_ == ':') {
      // A name: the longest run of identifier code points after the colon.
      std::size_t name_position = next_index_;
      const std::size_t name_start = name_position;
      while (name_position < length) {
        seek_and_get_next_code_point(name_position);
        if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
        name_position = next_index_;
      }
      if (name_position <= name_start) {
        if (!tokenizing_error(name_start, index_, "a \":\" without a group name")) break;
        continue;
      }
      add_token(TokenType::name, name_position, name_start);
    } else if (code_point_ == '(') {
      if (!regexp_group()) break;
    } else {
      add_token(TokenType::plain_char);
    }
  }
  if (!error_.empty()) return Error{error_};
  // 5. Run add a token with default length given tokenizer, "end", index, and index.
  add_token(TokenType::end, index_, index_);
  return std::move(tokens_);
}

bool Tokenizer::regexp_group() {
  const std::size_t length = input_.size();
  // 1-4. Let depth be 1, regexp position and regexp start be the next index,
  // and error be false.
  int depth = 1;
  std::size_t regexp_position = next_index_;
  const std::size_t regexp_start = regexp_position;
  bool error = false;
  std::string what;
  // 5. While regexp position is less than the input's code point length:
  while (regexp_position < length) {
    seek_and_get_next_code_point(regexp_position);
    // 2. A regexp group is ASCII only.
    if (code_point_ > 0x7F) {
      what = "the regular expression holds " + describe(code_point_) + ", which is not ASCII";
      error = true;
      break;
    }
    // 3. It may not start with "?".
    if (regexp_position == regexp_start && code_point_ == '?') {
      what = "a regular expression group may not start with \"?\"";
      error = true;
      break;
    }
    // 4. A backslash takes the next code point with it.
    if (code_point_ == '\\') {
      if (regexp_position == length - 1) {
        what = "a regular expression may not end in \"\\\"";
        error = true;
        break;
      }
      get_next_code_point();
      if (code_point_ > 0x7F) {
        what = "the regular expression holds " + describe(code_point_) + ", which is not ASCII";
        error = true;
        break;
      }
      regexp_position = next_index_;
      continue;
    }
    if (code_point_ == ')') {
      // 5. The closing parenthesis of the group ends it.
      if (--depth == 0) {
        regexp_position = next_index_;
        break;
      }
    } else if (code_point_ == '(') {
      // 6. A nested group must be non-capturing: "(" is followed by "?".
      ++depth;
      if (regexp_position == length - 1) {
        what = "an unclosed group in the regular expression";
        error = true;
        break;
      }
      std::size_t temporary_position = next_index_;
      get_next_code_point();
      if (code_point_ != '?') {
        what = "a capturing group inside a regular expression";
        error = true;
        break;
      }
      next_index_ = temporary_position;
    }
    // 7. Set regexp position to tokenizer's next index.
    regexp_position = next_index_;
  }
  // 6. If error is true, continue (after the tokenizing error).
  if (error) return tokenizing_error(regexp_start, index_, what);
  // 7. If depth is not zero, the group is not closed.
  if (depth != 0) return tokenizing_error(regexp_start, index_, "an unclosed regular expression");
  // 8-9. An empty group is an error.
  const std::size_t regexp_length = regexp_position - regexp_start - 1;
  if (regexp_length == 0) return tokenizing_error(regexp_start, index_, "an empty group \"()\"");
  // 10. Run add a token given tokenizer, "regexp", regexp position, regexp
  // start, and regexp length.
  add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
  return true;
}

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options, EncodingCallback encode)
      : tokens_(std::move(tokens)), options_(options), encode_(encode) {
    // https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
    segment_wildcard_regexp_ =
        "[^" + escape_regexp_string(code_point_string(options.delimiter)) + "]+?";
  }

  Result<std::vector<Part>> run();

 private:
  static std::string code_point_string(char c) { return c ? std::string(1, c) : std::string(); }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_consume(TokenType type) {
    if (tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_consume_modifier() {
    const Token* token = try_consume(TokenType::other_modifier);
    return token ? token : try_consume(TokenType::asterisk);
  }
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::regexp);
    if (!name_token && !token) token = try_consume(TokenType::asterisk);
    return token;
  }
  // https://urlpattern.spec.whatwg.org/#consume-a-required-token
  Result<void> consume_required(TokenType type, const char* what) {
    if (try_consume(type)) return ok();
    const Token& next = tokens_[index_];
    if (next.type == TokenType::end) return Error{std::string("expected ") + what};
    return Error{std::string("expected ") + what + ", not \"" + utf8_encode(next.value) +
                 "\" at position " + std::to_string(next.index)};
  }
  // https://urlpattern.spec.whatwg.org/#consume-text
  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* token = try_consume(TokenType::plain_char);
      if (!token) token = try_consume(TokenType::escaped_char);
      if (!token) break;
      result += utf8_encode(token->value);
    }
    return result;
  }
  Result<std::string> encode(std::string_view value) const {
    if (value.empty()) return std::string();
    return encode_(value);
  }
  Result<void> maybe_add_part_from_pending_fixed_value();
  Result<void> add_part(const std::string& prefix, const Token* name_token,
                        const Token* regexp_or_wildcard_token, const std::string& suffix,
                        const Token* modifier_token);
  // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
  bool is_duplicate_name(const std::string& name) const {
    for (const Part& part : parts_) {
      if (part.name == name) return true;
    }
    return false;
  }

  std::vector<Token> tokens_;
  PatternOptions options_;
  EncodingCallback encode_;
  std::string segment_wildcard_regexp_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  int next_numeric_name_ = 0;
};

Result<std::vector<Part>> PatternParser::run() {
  // 3. While parser's index is less than parser's token list's size:
  while (index_ < tokens_.size()) {
    // The sequence <prefix char><name><regexp><modifier>, any of them absent.
    const Token* char_token = try_consume(TokenType::plain_char);
    const Token* name_token = try_consume(TokenType::name);
    const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
    // 4. A matching group is added as a part at once.
    if (name_token || regexp_or_wildcard_token) {
      std::string prefix = char_token ? utf8_encode(char_token->value) : std::string();
      if (!prefix.empty() && prefix != code_point_string(options_.prefix)) {
        pending_fixed_value_ += prefix;
        prefix.clear();
      }
      if (Result<void> added = maybe_add_part_from_pending_fixed_value(); !added)
        return added.error();
      const Token* modifier_token = try_consume_modifier();
      Result<void> added =
          add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token);
      if (!added) return added.error();
      continue;
    }
    // 5-7. Fixed text is buffered, to be added as one part.
    const Token* fixed_token = char_token;
    if (!fixed_token) fixed_token = try_consume(TokenType::escaped_char);
    if (fixed_token) {
      pending_fixed_value_ += utf8_encode(fixed_token->value);
      continue;
    }
    // 8-9. The sequence <open><char prefix><name><regexp><char suffix><close><modifier>.
    if (try_consume(TokenType::open)) {
      std::string prefix = consume_text();
      name_token = try_consume(TokenType::name);
      regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
      std::string suffix = consume_text();
      if (Result<void> closed = consume_required(TokenType::close, "\"}\""); !closed) {
        return closed.error();
      }
      const Token* modifier_token = try_consume_modifier();
      Result<void> added =
          add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token);
      if (!added) return added.error();
      continue;
    }
    // 10-11. Otherwise only the end may follow.
    if (Result<void> added = maybe_add_part_from_pending_fixed_value(); !added)
      return added.error();
    if (Result<void> end = consume_required(TokenType::end, "the end of the pattern"); !end) {
      return end.error();
    }
  }
  return std::move(parts_);
}

// https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
Result<void> PatternParser::maybe_add_part_from_pending_fixed_value() {
  if (pending_fixed_value_.empty()) return ok();
  Result<std::string> encoded = encode(pending_fixed_value_);
  if (!encoded) return encoded.error();
  pending_fixed_value_.clear();
  Part part;
  part.type = PartType::fixed_text;
  part.value = std::move(*encoded);
  parts_.push_back(std::move(part));
  return ok();
}

// https://urlpattern.spec.whatwg.org/#add-a-part
Result<void> PatternParser::add_part(const std::string& prefix, const Token* name_token,
                                     const Token* regexp_or_wildcard_token,
                                     const std::string& suffix, const Token* modifier_token) {
  // 1-2. The modifier.
  PartModifier modifier = PartModifier::none;
  if (modifier_token) {
    if (modifier_token->value == U"?") {
      modifier = PartModifier::optional;
    } else if (modifier_token->value == U"*") {
      modifier = PartModifier::zero_or_more;
    } else if (modifier_token->value == U"+") {
      modifier = PartModifier::one_or_more;
    }
  }
  // 3. A "{foo}" grouping joins the pending fixed text.
  if (!name_token && !regexp_or_wildcard_token && modifier == PartModifier::none) {
    pending_fixed_value_ += prefix;
    return ok();
  }
  // 4. Run maybe add a part from the pending fixed value given parser.
  if (Result<void> added = maybe_add_part_from_pending_fixed_value(); !added) return added;
  // 5. A "{foo}?" grouping is fixed text with a modifier, a part of its own.
  if (!name_token && !regexp_or_wildcard_token) {
    if (prefix.empty()) return ok();
    Result<std::string> encoded = encode(prefix);
    if (!encoded) return encoded.error();
    Part part;
    part.type = PartType::fixed_text;
    part.value = std::move(*encoded);
    part.modifier = modifier;
    parts_.push_back(std::move(part));
    return ok();
  }
  // 6-8. The regular expression of the group, which decides its type: an
  // explicit "([^/]+?)" is the same part as ":name".
  std::string regexp_value;
  if (!regexp_or_wildcard_token) {
    regexp_value = segment_wildcard_regexp_;
  } else if (regexp_or_wildcard_token->type == TokenType::asterisk) {
    regexp_value = ".*";
  } else {
    regexp_value = utf8_encode(regexp_or_wildcard_token->value);
  }
  PartType type = PartType::regexp;
  if (regexp_value == segment_wildcard_regexp_) {
    type = PartType::segment_wildcard;
    regexp_value.clear();
  } else if (regexp_value == ".*") {
    type = PartType::full_wildcard;
    regexp_value.clear();
  }
  // 11-13. The name: given, or the next number.
  std::string name;
  if (name_token) {
    name = utf8_encode(name_token->value);
  } else if (regexp_or_wildcard_token) {
    name = std::to_string(next_numeric_name_++);
  }
  if (is_duplicate_name(name)) return Error{"the group name \"" + name + "\" is used twice"};
  // 14-17. Encode the fixed prefix and suffix and add the part.
  Result<std::string> encoded_prefix = encode(prefix);
  if (!encoded_prefix) return encoded_prefix.error();
  Result<std::string> encoded_suffix = encode(suffix);
  if (!encoded_suffix) return encoded_suffix.error();
  Part part;
  part.type = type;
  part.value = std::move(regexp_value);
  part.modifier = modifier;
  part.name = std::move(name);
  part.prefix = std::move(*encoded_prefix);
  part.suffix = std::move(*encoded_suffix);
  parts_.push_back(std::move(part));
  return ok();
}

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
const char* modifier_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::zero_or_more:
      return "*";
    case PartModifier::optional:
      return "?";
    case PartModifier::one_or_more:
      return "+";
    case PartModifier::none:
      break;
  }
  return "";
}

bool is_ascii_digit_byte(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

bool is_valid_name_code_point(char32_t code_point, bool first) {
  // IdentifierStart and IdentifierPart of ECMAScript.
  if (code_point == '$' || code_point == '_') return true;
  if (first) return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_START);
  return code_point == 0x200C || code_point == 0x200D ||
         u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_CONTINUE);
}

Result<std::vector<Part>> parse_pattern_string(std::u32string_view input,
                                               const PatternOptions& options,
                                               EncodingCallback encode) {
  Result<std::vector<Token>> tokens = tokenize(input, TokenizePolicy::strict);
  if (!tokens) return tokens.error();
  return PatternParser(std::move(*tokens), options, encode).run();
}

RegexpAndNames generate_regexp_and_names(const std::vector<Part>& parts,
                                         const PatternOptions& options) {
  RegexpAndNames output;
  std::string& result = output.regexp;
  result = "^";
  const std::string segment_wildcard =
      "[^" + escape_regexp_string(options.delimiter ? std::string(1, options.delimiter) : "") +
      "]+?";
  for (const Part& part : parts) {
    const char* modifier = modifier_string(part.modifier);
    if (part.type == PartType::fixed_text) {
      // Fixed text with a modifier is a non-capturing group: (?:<text>)<modifier>.
      if (part.modifier == PartModifier::none) {
        result += escape_regexp_string(part.value);
      } else {
        result += "(?:" + escape_regexp_string(part.value) + ")" + modifier;
      }
      continue;
    }
    output.names.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::segment_wildcard) {
      regexp_value = segment_wildcard;
    } else if (part.type == PartType::full_wildcard) {
      regexp_value = ".*";
    }
    const bool repeating =
        part.modifier == PartModifier::zero_or_more || part.modifier == PartModifier::one_or_more;
    if (part.prefix.empty() && part.suffix.empty()) {
      // (<regexp>)<modifier>, or ((?:<regexp>)<modifier>) when it repeats.
      if (!repeating) {
        result += "(" + regexp_value + ")" + modifier;
      } else {
        result += "((?:" + regexp_value + ")" + modifier + ")";
      }
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (!repeating) {
      // (?:<prefix>(<regexp>)<suffix>)<modifier>
      result += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")" + modifier;
      continue;
    }
    // A repeating group with a prefix or suffix keeps them between the
    // repetitions but not around the whole:
    // (?:<prefix>((?:<regexp>)(?:<suffix><prefix>(?:<regexp>))*)<suffix>)?
    result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
              "(?:" + regexp_value + "))*)" + suffix + ")";
    if (part.modifier == PartModifier::zero_or_more) result += "?";
  }
  result += "$";
  return output;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    const char* modifier = modifier_string(part.modifier);
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}" + modifier;
      }
      continue;
    }
    const bool custom_name = part.name.empty() || !is_ascii_digit_byte(part.name[0]);
    const std::string prefix_code_point =
        options.prefix ? std::string(1, options.prefix) : std::string();
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != prefix_code_point);
    // A segment wildcard followed by text that could continue its name, or by
    // a group with a numeric name, needs braces to keep the two apart.
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == PartModifier::none && next && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::fixed_text) {
        std::optional<char32_t> first = first_code_point(next->value);
        needs_grouping = first && is_valid_name_code_point(*first, false);
      } else {
        needs_grouping = !next->name.empty() && is_ascii_digit_byte(next->name[0]);
      }
    }
    // A group after fixed text that ends in the prefix code point needs
    // braces, or the prefix would be taken as the group's own.
    if (!needs_grouping && part.prefix.empty() && previous &&
        previous->type == PartType::fixed_text && !previous->value.empty() && options.prefix &&
        previous->value.back() == options.prefix) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      result += "([^" +
                escape_regexp_string(options.delimiter ? std::string(1, options.delimiter) : "") +
                "]+?)";
    } else if (part.type == PartType::full_wildcard) {
      if (!custom_name &&
          (!previous || previous->type == PartType::fixed_text ||
           previous->modifier != PartModifier::none || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(.*)";
      }
    }
    // A suffix that could continue the name is escaped.
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty()) {
      std::optional<char32_t> first = first_code_point(part.suffix);
      if (first && is_valid_name_code_point(*first, false)) result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier;
  }
  return result;
}

std::string escape_pattern_string(std::string_view input) {
  std::string result;
  for (char c : input) {
    switch (c) {
      case '+':
      case '*':
      case '?':
      case ':':
      case '{':
      case '}':
      case '(':
      case ')':
      case '\\':
        result += '\\';
        break;
      default:
        break;
    }
    result += c;
  }
  return result;
}

std::string escape_regexp_string(std::string_view input) {
  std::string result;
  for (char c : input) {
    switch (c) {
      case '.':
      case '+':
      case '*':
      case '?':
      case '^':
      case '$':
      case '{':
      case '}':
      case '(':
      case ')':
      case '[':
      case ']':
      case '|':
      case '/':
      case '\\':
        result += '\\';
        break;
      default:
        break;
    }
    result += c;
  }
  return result;
}

}  // namespace platform::url::detail
