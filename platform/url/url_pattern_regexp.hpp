#pragma once

// The regular expressions of URL patterns. The standard writes them in
// ECMAScript syntax with the "v" flag; they run on PCRE2, so each one is first
// checked against the ECMAScript grammar and rewritten where PCRE2 reads the
// same text differently.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

struct pcre2_real_code_8;

namespace platform::url::detail {

// The PCRE2 form of an ECMAScript pattern (flag "v", and "i" when
// ignore_case), or why ECMAScript would reject it. Capturing groups keep
// their numbers.
Result<std::string> translate_ecmascript_regexp(std::string_view source, bool ignore_case);

class Regexp {
 public:
  // Matches nothing.
  Regexp() = default;

  // Compiles an ECMAScript pattern, case-insensitively when asked ("vi").
  static Result<Regexp> compile(std::string_view source, bool ignore_case);

  // Whether the pattern matches in subject (as RegExpBuiltinExec from index
  // 0); if so and groups is given, it receives captures 1 to group_count,
  // std::nullopt for one that took no part in the match.
  bool exec(std::string_view subject, std::size_t group_count,
            std::vector<std::optional<std::string>>* groups) const;

 private:
  Regexp(std::shared_ptr<const pcre2_real_code_8> code, bool callouts)
      : code_(std::move(code)), callouts_(callouts) {}

  std::shared_ptr<const pcre2_real_code_8> code_;
  bool callouts_ = false;
};

}  // namespace platform::url::detail
