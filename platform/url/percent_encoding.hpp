#pragma once

// Percent-encoding and the UTF-8 plumbing of the URL parser.
// https://url.spec.whatwg.org/#percent-encoded-bytes

#include <string>
#include <string_view>

namespace platform::url::detail {

// https://url.spec.whatwg.org/#percent-encode-set
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
};

// Whether the code point is in the percent-encode set. Every code point above
// U+007E is in every set.
bool in_encode_set(char32_t code_point, EncodeSet set);

// https://url.spec.whatwg.org/#eof-code-point: a value that no code point has.
inline constexpr char32_t EOF_CODE_POINT = 0xFFFFFFFF;

// https://url.spec.whatwg.org/#c0-control
inline bool is_c0_control(char32_t c) { return c <= 0x1F; }
inline bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
inline bool is_ascii_tab_or_newline(char32_t c) { return c == '\t' || c == '\n' || c == '\r'; }
inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline bool is_ascii_alpha(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char32_t ascii_lowercase(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }
// The value of an ASCII hex digit.
int hex_digit_value(char32_t c);

// Appends the UTF-8 encoding of a scalar value.
void append_utf8(char32_t code_point, std::string& output);
// The UTF-8 encoding of scalar values.
std::string utf8_encode(std::u32string_view code_points);

// https://url.spec.whatwg.org/#utf-8-percent-encode, appending to output.
void utf8_percent_encode(char32_t code_point, EncodeSet set, std::string& output);
// The same for every code point of a UTF-8 string (byte by byte, which gives
// the same result).
void utf8_percent_encode(std::string_view utf8, EncodeSet set, std::string& output);

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input);

// Decodes UTF-8 to scalar values; ill-formed sequences become U+FFFD, as the
// Encoding Standard's UTF-8 decode does.
std::u32string utf8_decode(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (for "UTF-8 decode without BOM or fail").
bool is_valid_utf8(std::string_view bytes);

}  // namespace platform::url::detail
