#pragma once

// The web-platform-tests URL tables in data/, read for the tests and the benchmark.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/json.hpp"

namespace url_test {

// One object of urltestdata.json.
struct UrlCase {
  std::string input;
  std::optional<std::string> base;
  bool failure = false;
  platform::Json expected;  // the whole object, for the expected components
};

// One object of toascii.json; no output means the host must not parse.
struct HostCase {
  std::string input;
  std::optional<std::string> output;
};

std::vector<UrlCase> load_url_cases();
std::vector<HostCase> load_host_cases();
// The objects of urlpatterntestdata.json, as they are.
std::vector<platform::Json> load_url_pattern_cases();

// The JSON text with every lone surrogate escape replaced by \uFFFD: the
// tables hold a few, which a script turns into U+FFFD when it hands the string
// to the URL parser, and which the JSON reader rejects.
std::string replace_lone_surrogates(const std::string& json_text);

}  // namespace url_test
