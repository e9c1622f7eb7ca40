#include "wpt_data.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace url_test {

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a \uXXXX escape at position i, if there is one.
std::optional<unsigned> escape_at(const std::string& text, std::size_t i) {
  // An escape needs six characters: a backslash, "u", then four hex digits.
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return std::nullopt;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    if (!is_hex(text[k])) return std::nullopt;
  }
  // Four hex digits, so the value is at most 0xFFFF.
  return static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
}

platform::Json read_table(const std::string& name) {
  // Binary mode keeps the file's bytes as written.
  std::ifstream file(std::string(URL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  std::stringstream text;
  text << file.rdbuf();
  return platform::Json::parse(replace_lone_surrogates(text.str()));
}

}  // namespace

std::string replace_lone_surrogates(const std::string& text) {
  std::string output;
  output.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A backslash at the very end has no escape after it and is copied alone.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      output += text[i++];
      continue;
    }
    std::optional<unsigned> unit = escape_at(text, i);
    if (!unit) {
      // Any other escape, \\ included, is copied whole.
      output.append(text, i, 2);
      i += 2;
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      std::optional<unsigned> next = escape_at(text, i + 6);
      // A high surrogate directly followed by a low-surrogate escape is a valid pair, and all
      // twelve characters are copied.
      if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
        output.append(text, i, 12);
        i += 12;
        continue;
      }
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF) {
      output += "\\uFFFD";
    } else {
      output.append(text, i, 6);
    }
    i += 6;
  }
  return output;
}

std::vector<UrlCase> load_url_cases() {
  std::vector<UrlCase> cases;
  for (const platform::Json& entry : read_table("urltestdata.json")) {
    if (!entry.is_object()) continue;  // a comment
    UrlCase item;
    item.input = entry.at("input").get<std::string>();
    // A null base is treated the same as a missing one.
    if (entry.contains("base") && !entry.at("base").is_null()) {
      item.base = entry.at("base").get<std::string>();
    }
    item.failure = entry.value("failure", false);
    item.expected = entry;
    cases.push_back(std::move(item));
  }
  return cases;
}

std::vector<HostCase> load_host_cases() {
  std::vector<HostCase> cases;
  for (const platform::Json& entry : read_table("toascii.json")) {
    if (!entry.is_object()) continue;
    HostCase item;
    item.input = entry.at("input").get<std::string>();
    // A null output leaves output unset.
    if (!entry.at("output").is_null()) item.output = entry.at("output").get<std::string>();
    cases.push_back(std::move(item));
  }
  return cases;
}

std::vector<platform::Json> load_url_pattern_cases() {
  std::vector<platform::Json> cases;
  for (const platform::Json& entry : read_table("urlpatterntestdata.json")) {
    if (entry.is_object()) cases.push_back(entry);
  }
  return cases;
}

}  // namespace url_test
