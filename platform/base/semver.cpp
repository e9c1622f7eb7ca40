/*
 * Parses "MAJOR.MINOR.PATCH" text with an optional pre-release after "-" and optional build
 * metadata after "+" into a SemanticVersion. The build part is split off first, then the
 * pre-release, and the remaining core must hold exactly two dots. Every part is checked before any
 * is stored, and each failure returns an Error that names the offending part.
 */
#include "platform/base/semver.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// A numeric identifier: "0", or digits without a leading zero.
bool is_numeric_identifier(std::string_view s) {
  // "0" and "10" pass, while "01" and "" fail.
  return !s.empty() && all_digits(s) && (s.size() == 1 || s.front() != '0');
}

Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
  if (!is_numeric_identifier(part))
    return Error{std::string(what) + " `" + std::string(part) + "` is not a number"};
  std::uint64_t value = 0;
  // from_chars reports out of range above 2^64 - 1, so "18446744073709551616" is refused as too
  // large.
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size())
    return Error{std::string(what) + " `" + std::string(part) + "` is too large"};
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; a pre-release's
// numeric identifiers carry no leading zero.
Result<void> check_identifiers(std::string_view part, bool pre_release) {
  const std::string_view what = pre_release ? "pre-release" : "build metadata";
  for (std::size_t start = 0;;) {
    // Mapping npos to the size makes the last identifier run to the end of the part.
    const std::size_t dot = std::min(part.find('.', start), part.size());
    const std::string_view id = part.substr(start, dot - start);
    // "1.0.0-" and "1.0.0-a..b" both reach an empty identifier here.
    if (id.empty()) return Error{std::string(what) + " has an empty identifier"};
    if (!std::all_of(id.begin(), id.end(), is_identifier_char))
      return Error{std::string(what) + " identifier `" + std::string(id) +
                   "` has an invalid character"};
    // Leading zeros are refused only in an all-digit pre-release identifier; "0a" passes, and
    // build metadata may hold "001".
    if (pre_release && all_digits(id) && !is_numeric_identifier(id))
      return Error{"pre-release identifier `" + std::string(id) + "` has a leading zero"};
    if (dot == part.size()) return ok();
    start = dot + 1;
  }
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view rest = text;

  // "+" is split first because build metadata may hold "-": in "1.0.0+a-b" the build is "a-b" and
  // no pre-release is left.
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    const std::string_view build = rest.substr(plus + 1);
    if (auto r = check_identifiers(build, false); !r) return r.error();
    version.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  // Splitting at the first "-" lets the pre-release hold further dashes: "1.0.0-rc-1" gives
  // "rc-1".
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    const std::string_view pre = rest.substr(dash + 1);
    if (auto r = check_identifiers(pre, true); !r) return r.error();
    version.pre_release = std::string(pre);
    rest = rest.substr(0, dash);
  }

  const std::size_t first = rest.find('.');
  const std::size_t second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos || rest.find('.', second + 1) != std::string_view::npos)
    return Error{"`" + std::string(text) + "` is not MAJOR.MINOR.PATCH"};

  auto major = parse_number(rest.substr(0, first), "major version");
  if (!major) return major.error();
  auto minor = parse_number(rest.substr(first + 1, second - first - 1), "minor version");
  if (!minor) return minor.error();
  auto patch = parse_number(rest.substr(second + 1), "patch version");
  if (!patch) return patch.error();
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace platform
