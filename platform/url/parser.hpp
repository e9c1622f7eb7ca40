#pragma once

// The basic URL parser.
// https://url.spec.whatwg.org/#concept-basic-url-parser

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/url/url.hpp"

namespace platform::url::detail {

// https://url.spec.whatwg.org/#special-scheme
bool is_special_scheme(std::string_view scheme);

class Parser {
 public:
  // Runs the basic URL parser on input (UTF-8; ill-formed bytes read as
  // U+FFFD) with an optional base, without a state override.
  static Result<Url> parse(std::string_view input, const Url* base);

 private:
  Parser(std::u32string input, const Url* base) : input_(std::move(input)), base_(base) {}

  Result<Url> run();

  void set_scheme(std::string scheme);
  // https://url.spec.whatwg.org/#shorten-a-urls-path
  void shorten_path();
  void append_path_segment(std::string_view segment);
  // The code points from pointer to the end of the input.
  std::u32string_view substring_from(std::ptrdiff_t pointer) const;

  std::u32string input_;
  const Url* base_;
  Url url_;
  bool special_ = false;  // whether url_'s scheme is special
};

}  // namespace platform::url::detail
