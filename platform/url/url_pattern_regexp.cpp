#include "platform/url/url_pattern_regexp.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/url/percent_encoding.hpp"
#include "platform/url/url_pattern_parser.hpp"

namespace platform::url::detail {

namespace {

constexpr char32_t NONE = 0xFFFFFFFF;
// Deeper nesting than this is refused rather than recursed into.
constexpr int MAX_NESTING = 100;
// Sets are written out as ranges, so a short pattern can grow large; past
// this size it is refused rather than handed to PCRE2.
constexpr std::size_t MAX_TRANSLATED_SIZE = 1 << 20;

// Every scalar value, for "any code point" and for "[^]".
constexpr const char* ANY_CODE_POINT = "[\\x{0}-\\x{d7ff}\\x{e000}-\\x{10ffff}]";
constexpr const char* NO_CODE_POINT = "[^\\x{0}-\\x{d7ff}\\x{e000}-\\x{10ffff}]";
// ECMAScript's line terminators, for "." and for multiline "^" and "$".
constexpr const char* LINE_TERMINATOR = "[\\n\\r\\x{2028}\\x{2029}]";
constexpr const char* NOT_LINE_TERMINATOR = "[^\\n\\r\\x{2028}\\x{2029}]";
// \w of ECMAScript is ASCII even with the "u" and "v" flags, where PCRE2's
// \w under UCP is not; the same goes for \d and \b.
constexpr const char* WORD_CHARACTER = "[A-Za-z0-9_]";
// Bounds on one match, a tenth of PCRE2's default steps and far less than
// its default heap: enough for any sane pattern on a URL component, and
// what a hostile one can cost, some tens of milliseconds.
constexpr std::uint32_t MATCH_LIMIT = 1000000;
constexpr std::uint32_t HEAP_LIMIT_KIB = 64 * 1024;
// The callout, with the group number and "}" after it, that fails an
// iteration of an optional group that matched nothing.
constexpr const char* EMPTY_ITERATION_CALLOUT = "(?C{";

bool is_one_of(char32_t c, std::string_view set) {
  return c < 0x80 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// https://tc39.es/ecma262/#prod-SyntaxCharacter
bool is_syntax_character(char32_t c) { return is_one_of(c, "^$\\.*+?()[]{}|"); }
// https://tc39.es/ecma262/#prod-ClassSetSyntaxCharacter
bool is_class_set_syntax_character(char32_t c) { return is_one_of(c, "()[]{}/-\\|"); }
// https://tc39.es/ecma262/#prod-ClassSetReservedPunctuator
bool is_class_set_reserved_punctuator(char32_t c) { return is_one_of(c, "&-!#%,:;<=>@`~"); }
// The code points that, doubled, form a ClassSetReservedDoublePunctuator.
bool is_double_punctuator_code_point(char32_t c) { return is_one_of(c, "&!#$%*+,.:;<=>?@^`~"); }

bool is_decimal_digit(char32_t c) { return c >= '0' && c <= '9'; }

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(c));
  return text;
}

// The reading of one ECMAScript pattern, written out as PCRE2 syntax along
// the way. Set-valued parts (classes, \d, \p{...}) become explicit ranges,
// so that v-mode set operations need nothing of PCRE2.
class Translator {
 public:
  Translator(std::u32string source, bool ignore_case)
      : source_(std::move(source)), ignore_case_(ignore_case) {}

  Result<std::string> run() {
    collect_groups();
    if (disjunction() && pos_ < source_.size()) {
      fail(peek() == ')' ? "an unmatched \")\""
                         : "unexpected \"" + utf8_encode(source_.substr(pos_, 1)) + "\"");
    }
    if (error_.empty() && output_.size() > MAX_TRANSLATED_SIZE) {
      error_ = "the regular expression is too large";
    }
    if (!error_.empty()) return Error{error_};
    return std::move(output_);
  }

 private:
  char32_t peek(std::size_t ahead = 0) const {
    return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : NONE;
  }
  bool eat(char32_t c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at position " + std::to_string(pos_);
    return false;
  }

  void collect_groups();
  bool disjunction();
  bool term();
  // The quantifier after an atom, if any; capture is the number of the
  // capturing group that the atom is, written from atom_start on.
  bool quantifier(std::size_t atom_start = 0, std::size_t capture = 0);
  bool no_quantifier() {
    const char32_t c = peek();
    if (c == '*' || c == '+' || c == '?' || c == '{')
      return fail("an assertion cannot be repeated");
    return true;
  }
  bool group(std::size_t* capture);
  bool lookaround(const char* opening, std::size_t length);
  bool atom_escape();
  bool character_escape(char32_t* c, bool in_class);
  bool unicode_escape(char32_t* c);
  bool hex_digits(std::size_t count, char32_t* value);
  bool group_name(std::u32string* name);
  bool class_escape(char32_t kind, icu::UnicodeSet& set);
  bool property(bool negated, icu::UnicodeSet& set);
  bool character_class();
  bool class_set_expression(icu::UnicodeSet& set);
  bool class_set_operand(icu::UnicodeSet& set, std::optional<char32_t>* single);
  bool class_set_character(char32_t* c);

  void emit_literal(char32_t c);
  void emit_set(const icu::UnicodeSet& set, bool negated);
  // Case-insensitively, ECMAScript builds sets from case-folded code points,
  // and PCRE2 then matches any case of a member. So a set is closed over
  // case before it is complemented or combined: otherwise the complement of
  // \w would keep U+212A KELVIN SIGN, and "k" would match \W.
  void fold(icu::UnicodeSet& set) const {
    if (ignore_case_) set.closeOver(USET_CASE_INSENSITIVE);
  }
  void complement(icu::UnicodeSet& set) const {
    fold(set);
    set.complement();
  }

  std::u32string source_;
  std::size_t pos_ = 0;
  std::string output_;
  std::string error_;
  // The name of each capturing group in order, empty for an unnamed one; a
  // backreference may come before its group.
  std::vector<std::u32string> capture_names_;
  std::vector<std::u32string> defined_names_;
  std::size_t captures_opened_ = 0;
  int depth_ = 0;
  bool ignore_case_ = false;
  bool dot_all_ = false;
  bool multiline_ = false;
};

void Translator::collect_groups() {
  int class_depth = 0;
  for (std::size_t i = 0; i < source_.size(); ++i) {
    const char32_t c = source_[i];
    if (c == '\\') {
      ++i;
    } else if (class_depth > 0) {
      if (c == '[') ++class_depth;
      if (c == ']') --class_depth;
    } else if (c == '[') {
      class_depth = 1;
    } else if (c == '(') {
      const char32_t next = i + 1 < source_.size() ? source_[i + 1] : NONE;
      if (next != '?') {
        capture_names_.emplace_back();
      } else if (i + 3 < source_.size() && source_[i + 2] == '<' && source_[i + 3] != '=' &&
                 source_[i + 3] != '!') {
        std::size_t end = source_.find('>', i + 3);
        if (end == std::u32string::npos) end = source_.size();
        capture_names_.push_back(source_.substr(i + 3, end - (i + 3)));
      }
    }
  }
}

// https://tc39.es/ecma262/#prod-Disjunction
bool Translator::disjunction() {
  if (++depth_ > MAX_NESTING) return fail("the regular expression is nested too deeply");
  while (true) {
    while (pos_ < source_.size() && peek() != '|' && peek() != ')') {
      if (!term()) return false;
    }
    if (!eat('|')) break;
    output_ += '|';
  }
  --depth_;
  return true;
}

// https://tc39.es/ecma262/#prod-Term
bool Translator::term() {
  if (output_.size() > MAX_TRANSLATED_SIZE) return fail("the regular expression is too large");
  const char32_t c = peek();
  switch (c) {
    case '^':
      ++pos_;
      output_ += multiline_ ? std::string("(?:\\A|(?<=") + LINE_TERMINATOR + "))" : "\\A";
      return no_quantifier();
    case '$':
      ++pos_;
      output_ += multiline_ ? std::string("(?:\\z|(?=") + LINE_TERMINATOR + "))" : "\\z";
      return no_quantifier();
    case '(':
      if (peek(1) == '?' && (peek(2) == '=' || peek(2) == '!')) {
        return lookaround(peek(2) == '=' ? "(?=" : "(?!", 3) && no_quantifier();
      }
      if (peek(1) == '?' && peek(2) == '<' && (peek(3) == '=' || peek(3) == '!')) {
        return lookaround(peek(3) == '=' ? "(?<=" : "(?<!", 4) && no_quantifier();
      }
      {
        const std::size_t start = output_.size();
        std::size_t capture = 0;
        return group(&capture) && quantifier(start, capture);
      }
    case '[':
      ++pos_;
      return character_class() && quantifier();
    case '.':
      ++pos_;
      output_ += dot_all_ ? ANY_CODE_POINT : NOT_LINE_TERMINATOR;
      return quantifier();
    case '\\':
      if (peek(1) == 'b' || peek(1) == 'B') {
        const bool boundary = peek(1) == 'b';
        pos_ += 2;
        const std::string w = WORD_CHARACTER;
        if (boundary) {
          output_ += "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
        } else {
          output_ += "(?:(?<=" + w + ")(?=" + w + ")|(?<!" + w + ")(?!" + w + "))";
        }
        return no_quantifier();
      }
      ++pos_;
      return atom_escape() && quantifier();
    case '*':
    case '+':
    case '?':
    case '{':
      return fail("nothing to repeat");
    case '}':
    case ']':
      return fail("a lone \"" + utf8_encode(std::u32string(1, c)) + "\"");
    default:
      ++pos_;
      emit_literal(c);
      return quantifier();
  }
}

// https://tc39.es/ecma262/#prod-Quantifier
bool Translator::quantifier(std::size_t atom_start, std::size_t capture) {
  const char32_t c = peek();
  std::string written;
  std::uint64_t min = 0;
  if (c == '*' || c == '+' || c == '?') {
    ++pos_;
    written += static_cast<char>(c);
    if (c == '+') min = 1;
  } else if (c == '{') {
    ++pos_;
    auto number = [this](std::uint64_t* value) {
      if (!is_decimal_digit(peek())) return false;
      *value = 0;
      while (is_decimal_digit(peek())) {
        // Past any count PCRE2 takes; it refuses the pattern then.
        if (*value < 1000000000) *value = *value * 10 + (peek() - '0');
        ++pos_;
      }
      return true;
    };
    if (!number(&min)) return fail("an incomplete quantifier");
    written += "{" + std::to_string(min);
    if (eat(',')) {
      written += ',';
      std::uint64_t max = 0;
      if (number(&max)) {
        if (max < min) return fail("numbers out of order in a quantifier");
        written += std::to_string(max);
      }
    }
    if (!eat('}')) return fail("an incomplete quantifier");
    written += '}';
  } else {
    return true;
  }
  if (eat('?')) written += '?';
  if (capture != 0 && min == 0) {
    // ECMAScript rejects an optional iteration that matches the empty
    // string, so "(.*)?" at the end leaves its group undefined where PCRE2
    // would capture "". A callout after the group turns such an iteration
    // into a failure.
    output_.insert(atom_start, "(?:");
    output_ += std::string(EMPTY_ITERATION_CALLOUT) + std::to_string(capture) + "}))";
  }
  output_ += written;
  return true;
}

bool Translator::lookaround(const char* opening, std::size_t length) {
  pos_ += length;
  output_ += opening;
  if (!disjunction()) return false;
  if (!eat(')')) return fail("an unterminated group");
  output_ += ')';
  return true;
}

// A group: capturing, named, non-capturing, or with modifiers "(?ims-ims:".
bool Translator::group(std::size_t* capture) {
  ++pos_;
  const bool saved_ignore_case = ignore_case_;
  const bool saved_dot_all = dot_all_;
  const bool saved_multiline = multiline_;
  if (eat('?')) {
    if (eat(':')) {
      output_ += "(?:";
    } else if (eat('<')) {
      std::u32string name;
      if (!group_name(&name)) return false;
      for (const std::u32string& defined : defined_names_) {
        if (defined == name)
          return fail("the group name \"" + utf8_encode(name) + "\" is used twice");
      }
      defined_names_.push_back(name);
      // Groups are read by number, so the name need not reach PCRE2, whose
      // names are narrower than ECMAScript's.
      output_ += '(';
      *capture = ++captures_opened_;
    } else {
      // https://tc39.es/ecma262/#prod-RegularExpressionModifiers
      std::string add;
      std::string remove;
      std::string* flags = &add;
      while (peek() == 'i' || peek() == 'm' || peek() == 's' || peek() == '-') {
        if (peek() == '-') {
          if (flags == &remove) return fail("an invalid group");
          flags = &remove;
        } else {
          const char flag = static_cast<char>(peek());
          if (add.find(flag) != std::string::npos || remove.find(flag) != std::string::npos) {
            return fail("a repeated flag in a modifier group");
          }
          *flags += flag;
        }
        ++pos_;
      }
      if ((add.empty() && remove.empty()) || !eat(':')) return fail("an invalid group");
      // Only "i" goes to PCRE2; "m" and "s" change how "^", "$" and "." are
      // written out here.
      output_ += "(?";
      if (add.find('i') != std::string::npos) output_ += 'i';
      if (remove.find('i') != std::string::npos) output_ += "-i";
      output_ += ':';
      if (add.find('i') != std::string::npos) ignore_case_ = true;
      if (remove.find('i') != std::string::npos) ignore_case_ = false;
      if (add.find('s') != std::string::npos) dot_all_ = true;
      if (remove.find('s') != std::string::npos) dot_all_ = false;
      if (add.find('m') != std::string::npos) multiline_ = true;
      if (remove.find('m') != std::string::npos) multiline_ = false;
    }
  } else {
    output_ += '(';
    *capture = ++captures_opened_;
  }
  if (!disjunction()) return false;
  if (!eat(')')) return fail("an unterminated group");
  output_ += ')';
  ignore_case_ = saved_ignore_case;
  dot_all_ = saved_dot_all;
  multiline_ = saved_multiline;
  return true;
}

// https://tc39.es/ecma262/#prod-GroupName, after the "<".
bool Translator::group_name(std::u32string* name) {
  while (!eat('>')) {
    char32_t c = peek();
    if (c == NONE) return fail("an unterminated group name");
    ++pos_;
    if (c == '\\') {
      if (!eat('u') || !unicode_escape(&c)) return fail("an invalid group name");
    }
    if (!is_valid_name_code_point(c, name->empty())) return fail("an invalid group name");
    *name += c;
  }
  if (name->empty()) return fail("an empty group name");
  return true;
}

// https://tc39.es/ecma262/#prod-AtomEscape, after the backslash.
bool Translator::atom_escape() {
  const char32_t c = peek();
  if (c == NONE) return fail("\"\\\" at the end of the pattern");
  if (is_one_of(c, "dDsSwWpP")) {
    ++pos_;
    icu::UnicodeSet set;
    if (c == 'p' || c == 'P') {
      if (!property(c == 'P', set)) return false;
    } else if (!class_escape(c, set)) {
      return false;
    }
    emit_set(set, false);
    return true;
  }
  if (c == 'k') {
    ++pos_;
    std::u32string name;
    if (!eat('<') || !group_name(&name)) return fail("an invalid named reference");
    for (std::size_t i = 0; i < capture_names_.size(); ++i) {
      if (capture_names_[i] == name) {
        output_ += "\\g{" + std::to_string(i + 1) + "}";
        return true;
      }
    }
    return fail("no group named \"" + utf8_encode(name) + "\"");
  }
  if (c >= '1' && c <= '9') {
    std::uint64_t number = 0;
    while (is_decimal_digit(peek())) {
      if (number < 1000000) number = number * 10 + (peek() - '0');
      ++pos_;
    }
    if (number > capture_names_.size()) return fail("a backreference to a missing group");
    output_ += "\\g{" + std::to_string(number) + "}";
    return true;
  }
  char32_t literal = 0;
  if (!character_escape(&literal, false)) return false;
  emit_literal(literal);
  return true;
}

// https://tc39.es/ecma262/#prod-CharacterEscape, after the backslash.
bool Translator::character_escape(char32_t* c, bool in_class) {
  const char32_t escape = peek();
  if (escape == NONE) return fail("\"\\\" at the end of the pattern");
  ++pos_;
  switch (escape) {
    case 'f':
      *c = 0x0C;
      return true;
    case 'n':
      *c = 0x0A;
      return true;
    case 'r':
      *c = 0x0D;
      return true;
    case 't':
      *c = 0x09;
      return true;
    case 'v':
      *c = 0x0B;
      return true;
    case 'c': {
      const char32_t letter = peek();
      if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) {
        return fail("an invalid control escape");
      }
      ++pos_;
      *c = letter % 32;
      return true;
    }
    case '0':
      if (is_decimal_digit(peek())) return fail("an invalid decimal escape");
      *c = 0;
      return true;
    case 'x':
      if (!hex_digits(2, c)) return fail("an invalid hexadecimal escape");
      return true;
    case 'u':
      return unicode_escape(c) || fail("an invalid Unicode escape");
    default:
      break;
  }
  if (is_syntax_character(escape) || escape == '/' ||
      (in_class && is_class_set_reserved_punctuator(escape))) {
    *c = escape;
    return true;
  }
  --pos_;
  return fail("an invalid escape \"\\" + utf8_encode(std::u32string(1, escape)) + "\"");
}

bool Translator::hex_digits(std::size_t count, char32_t* value) {
  *value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_ascii_hex_digit(peek())) return false;
    *value = *value * 16 + hex_digit_value(peek());
    ++pos_;
  }
  return true;
}

// https://tc39.es/ecma262/#prod-RegExpUnicodeEscapeSequence, after the "u".
bool Translator::unicode_escape(char32_t* c) {
  if (eat('{')) {
    char32_t value = 0;
    bool any = false;
    while (is_ascii_hex_digit(peek())) {
      value = value * 16 + hex_digit_value(peek());
      if (value > 0x10FFFF) return false;
      any = true;
      ++pos_;
    }
    *c = value;
    return any && eat('}');
  }
  if (!hex_digits(4, c)) return false;
  // A lead surrogate escape followed by a trail surrogate escape is one code point.
  if (*c >= 0xD800 && *c <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
    const std::size_t saved = pos_;
    pos_ += 2;
    char32_t trail = 0;
    if (hex_digits(4, &trail) && trail >= 0xDC00 && trail <= 0xDFFF) {
      *c = 0x10000 + ((*c - 0xD800) << 10) + (trail - 0xDC00);
    } else {
      pos_ = saved;
    }
  }
  return true;
}

// \d, \D, \s, \S, \w and \W as sets; a capital letter is the complement.
bool Translator::class_escape(char32_t kind, icu::UnicodeSet& set) {
  switch (kind) {
    case 'd':
    case 'D':
      set.add('0', '9');
      break;
    case 'w':
    case 'W':
      set.add('a', 'z').add('A', 'Z').add('0', '9').add('_');
      // Case-insensitively also what folds into those: U+017F and U+212A.
      if (ignore_case_) set.add(0x017F).add(0x212A);
      break;
    default:
      // https://tc39.es/ecma262/#prod-WhiteSpace and LineTerminator.
      set.add(0x09, 0x0D).add(0x20).add(0xA0).add(0x1680).add(0x2000, 0x200A);
      set.add(0x2028, 0x2029).add(0x202F).add(0x205F).add(0x3000).add(0xFEFF);
      break;
  }
  if (kind == 'D' || kind == 'W' || kind == 'S') complement(set);
  return true;
}

// \p{...} and \P{...}, after the letter: a General_Category value or binary
// property alone, or General_Category, Script or Script_Extensions with a value.
bool Translator::property(bool negated, icu::UnicodeSet& set) {
  if (!eat('{')) return fail("an invalid property escape");
  std::string name;
  std::string value;
  std::string* target = &name;
  while (!eat('}')) {
    const char32_t c = peek();
    if (c == '=' && target == &name) {
      target = &value;
    } else if (c < 0x80 && (std::isalnum(static_cast<int>(c)) || c == '_')) {
      *target += static_cast<char>(c);
    } else {
      return fail("an invalid property escape");
    }
    ++pos_;
  }
  if (name.empty() || (target == &value && value.empty()))
    return fail("an invalid property escape");
  if (target == &value) {
    static constexpr const char* NAMES[] = {"General_Category",  "gc", "Script", "sc",
                                            "Script_Extensions", "scx"};
    bool known = false;
    for (const char* known_name : NAMES) known = known || name == known_name;
    if (!known) return fail("an unknown property \"" + name + "\"");
  } else {
    const UProperty property = u_getPropertyEnum(name.c_str());
    const bool binary = property >= UCHAR_BINARY_START && property < UCHAR_BINARY_LIMIT;
    const bool category =
        u_getPropertyValueEnum(UCHAR_GENERAL_CATEGORY_MASK, name.c_str()) != UCHAR_INVALID_CODE;
    if (!binary && !category && name != "Any" && name != "ASCII" && name != "Assigned") {
      return fail("an unknown property \"" + name + "\"");
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  set.applyPropertyAlias(icu::UnicodeString::fromUTF8(name), icu::UnicodeString::fromUTF8(value),
                         status);
  if (U_FAILURE(status) || set.hasStrings()) return fail("an unknown property \"" + name + "\"");
  if (negated) complement(set);
  return true;
}

// https://tc39.es/ecma262/#prod-CharacterClass, after the "[".
bool Translator::character_class() {
  const bool negated = eat('^');
  icu::UnicodeSet set;
  if (!class_set_expression(set)) return false;
  if (!eat(']')) return fail("an unterminated character class");
  emit_set(set, negated);
  return true;
}

// https://tc39.es/ecma262/#prod-ClassSetExpression: a union (with ranges),
// an intersection "&&" or a subtraction "--", never two of them mixed.
bool Translator::class_set_expression(icu::UnicodeSet& set) {
  if (peek() == ']') return true;
  if (++depth_ > MAX_NESTING) return fail("the regular expression is nested too deeply");
  icu::UnicodeSet operand;
  std::optional<char32_t> single;
  if (!class_set_operand(operand, &single)) return false;
  const bool intersection = peek() == '&' && peek(1) == '&';
  const bool subtraction = peek() == '-' && peek(1) == '-';
  if (intersection || subtraction) {
    fold(operand);
    set = operand;
    while (peek() == peek(1) && (intersection ? peek() == '&' : peek() == '-')) {
      pos_ += 2;
      if (intersection && peek() == '&') return fail("an invalid set operation");
      icu::UnicodeSet next;
      std::optional<char32_t> ignored;
      if (!class_set_operand(next, &ignored)) return false;
      fold(next);
      if (intersection) {
        set.retainAll(next);
      } else {
        set.removeAll(next);
      }
    }
    --depth_;
    if (peek() != ']') return fail("set operations mixed without brackets");
    return true;
  }
  while (true) {
    if (single && peek() == '-' && peek(1) != '-') {
      ++pos_;
      char32_t last = 0;
      if (!class_set_character(&last)) return false;
      if (last < *single) return fail("a character class range out of order");
      set.add(static_cast<UChar32>(*single), static_cast<UChar32>(last));
    } else {
      set.addAll(operand);
    }
    if (peek() == ']' || peek() == NONE) break;
    if ((peek() == '&' && peek(1) == '&') || (peek() == '-' && peek(1) == '-')) {
      return fail("set operations mixed without brackets");
    }
    operand.clear();
    if (!class_set_operand(operand, &single)) return false;
  }
  --depth_;
  return true;
}

// https://tc39.es/ecma262/#prod-ClassSetOperand; single is the code point
// when the operand is one ClassSetCharacter, which may start a range.
bool Translator::class_set_operand(icu::UnicodeSet& set, std::optional<char32_t>* single) {
  single->reset();
  if (eat('[')) {
    const bool negated = eat('^');
    if (!class_set_expression(set)) return false;
    if (!eat(']')) return fail("an unterminated character class");
    if (negated) complement(set);
    return true;
  }
  if (peek() == '\\' && is_one_of(peek(1), "dDsSwWpPq")) {
    const char32_t kind = peek(1);
    pos_ += 2;
    if (kind == 'p' || kind == 'P') return property(kind == 'P', set);
    if (kind != 'q') return class_escape(kind, set);
    // \q{a|b}: only strings of one code point, which are plain members.
    if (!eat('{')) return fail("an invalid class string disjunction");
    while (!eat('}')) {
      std::u32string string;
      while (peek() != '|' && peek() != '}') {
        char32_t c = 0;
        if (!class_set_character(&c)) return false;
        string += c;
      }
      if (string.size() != 1) return fail("strings in a character class are not supported");
      set.add(static_cast<UChar32>(string[0]));
      eat('|');
    }
    return true;
  }
  char32_t c = 0;
  if (!class_set_character(&c)) return false;
  set.add(static_cast<UChar32>(c));
  *single = c;
  return true;
}

// https://tc39.es/ecma262/#prod-ClassSetCharacter
bool Translator::class_set_character(char32_t* c) {
  const char32_t next = peek();
  if (next == NONE) return fail("an unterminated character class");
  if (next == '\\') {
    ++pos_;
    if (eat('b')) {
      *c = 0x08;
      return true;
    }
    return character_escape(c, true);
  }
  if (next == peek(1) && is_double_punctuator_code_point(next)) {
    return fail("a reserved double punctuator in a character class");
  }
  if (is_class_set_syntax_character(next)) {
    return fail("\"" + utf8_encode(std::u32string(1, next)) +
                "\" must be escaped in a character class");
  }
  ++pos_;
  *c = next;
  return true;
}

void Translator::emit_literal(char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) {
    // A lone surrogate never occurs in UTF-8 text.
    output_ += NO_CODE_POINT;
  } else if (c < 0x80 && std::isalnum(static_cast<int>(c))) {
    output_ += static_cast<char>(c);
  } else {
    output_ += "\\x{" + hex(c) + "}";
  }
}

void Translator::emit_set(const icu::UnicodeSet& set, bool negated) {
  icu::UnicodeSet code_points(set);
  code_points.remove(0xD800, 0xDFFF);
  if (code_points.isEmpty()) {
    output_ += negated ? ANY_CODE_POINT : NO_CODE_POINT;
    return;
  }
  output_ += negated ? "[^" : "[";
  for (int32_t i = 0; i < code_points.getRangeCount(); ++i) {
    const char32_t start = static_cast<char32_t>(code_points.getRangeStart(i));
    const char32_t end = static_cast<char32_t>(code_points.getRangeEnd(i));
    output_ += "\\x{" + hex(start) + "}";
    if (end != start) output_ += "-\\x{" + hex(end) + "}";
  }
  output_ += ']';
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// The callout of EMPTY_ITERATION_CALLOUT: non-zero fails the match at that
// point, so that it backtracks.
int reject_empty_iteration(pcre2_callout_block* block, void*) {
  std::size_t group = 0;
  for (PCRE2_SIZE i = 0; i < block->callout_string_length; ++i) {
    group = group * 10 + (block->callout_string[i] - '0');
  }
  if (group >= block->capture_top) return 0;
  return block->offset_vector[2 * group] == block->offset_vector[2 * group + 1] ? 1 : 0;
}

}  // namespace

Result<std::string> translate_ecmascript_regexp(std::string_view source, bool ignore_case) {
  return Translator(utf8_decode(source), ignore_case).run();
}

Result<Regexp> Regexp::compile(std::string_view source, bool ignore_case) {
  Result<std::string> translated = translate_ecmascript_regexp(source, ignore_case);
  if (!translated) return Error{"invalid regular expression: " + translated.error().message};
  // The translation leaves PCRE2 no "$", "." or \w of its own, so newline
  // conventions do not matter; an unset backreference matches the empty
  // string, as in ECMAScript.
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_UNSET_BACKREF;
  if (ignore_case) options |= PCRE2_CASELESS;
  // Auto-possessification could skip the callout on backtracking.
  const bool callouts = translated->find(EMPTY_ITERATION_CALLOUT) != std::string::npos;
  if (callouts) options |= PCRE2_NO_AUTO_POSSESS;
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(), options,
                    &error_code, &error_offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    return Error{"invalid regular expression: " + std::string(reinterpret_cast<char*>(message))};
  }
  return Regexp(
      std::shared_ptr<const pcre2_real_code_8>(
          code, [](const pcre2_real_code_8* c) { pcre2_code_free(const_cast<pcre2_code*>(c)); }),
      callouts);
}

namespace {

// Match data and a match context per thread, made once and reused: one
// compiled pattern still serves many threads, and a call allocates nothing.
struct MatchScratch {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data;
  std::uint32_t pairs = 0;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context;
};

MatchScratch* match_scratch(std::uint32_t pairs) {
  thread_local MatchScratch scratch;
  if (!scratch.context) {
    scratch.context.reset(pcre2_match_context_create(nullptr));
    if (!scratch.context) return nullptr;
    pcre2_set_match_limit(scratch.context.get(), MATCH_LIMIT);
    pcre2_set_heap_limit(scratch.context.get(), HEAP_LIMIT_KIB);
  }
  if (scratch.pairs < pairs) {
    scratch.data.reset(pcre2_match_data_create(pairs, nullptr));
    scratch.pairs = scratch.data ? pairs : 0;
    if (!scratch.data) return nullptr;
  }
  return &scratch;
}

}  // namespace

bool Regexp::exec(std::string_view subject, std::size_t group_count,
                  std::vector<std::optional<std::string>>* groups) const {
  if (!code_) return false;
  std::uint32_t captures = 0;
  pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  MatchScratch* scratch = match_scratch(captures + 1);
  if (!scratch) return false;
  pcre2_match_data* data = scratch->data.get();
  pcre2_match_context* context = scratch->context.get();
  pcre2_set_callout(context, callouts_ ? reject_empty_iteration : nullptr, nullptr);
  const int result = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                 subject.size(), 0, 0, data, context);
  // No match, and also a match that ran out of its limits: a pattern that
  // backtracks without end matches nothing rather than stalling its caller.
  if (result < 0) return false;
  if (groups) {
    groups->clear();
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // Pairs past this pattern's own may hold an earlier match's offsets.
    const std::uint32_t pairs = captures + 1;
    for (std::size_t i = 1; i <= group_count; ++i) {
      if (i < pairs && ovector[2 * i] != PCRE2_UNSET) {
        groups->push_back(
            std::string(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i])));
      } else {
        groups->push_back(std::nullopt);
      }
    }
  }
  return true;
}

}  // namespace platform::url::detail
