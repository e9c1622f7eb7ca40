/*
 * Validates and trims UTF-8 text and reads small text files. is_valid_utf8 decodes each sequence
 * strictly. code_point_at reuses it to read one code point, falling back to U+FFFD for a single
 * bad byte. code_point_start_before walks back over continuation bytes, so trim_whitespace can
 * strip Unicode white space from both ends without splitting a sequence.
 */
#include "lib/text.hpp"

#include <optional>
#include <utility>

#include "platform/base/file_read.hpp"

namespace shell {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    char32_t min;
    char32_t code;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = byte & 0x07;
    } else {
      return false;
    }
    // A sequence cut short by the end of the input is invalid, which also keeps the loop below
    // within bounds.
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Example: 0xC3 0xA9 gives 0xC3 & 0x1F = 0x03, then (0x03 << 6) | (0xA9 & 0x3F) = 0xC0 |
      // 0x29 = 0xE9, U+00E9, which passes the min of 0x80.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

namespace {

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point that starts at `at` and its length in bytes; a byte that
// starts no well-formed sequence is read alone, as U+FFFD.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = byte < 0x80             ? 1
                       : (byte & 0xE0) == 0xC0 ? 2
                       : (byte & 0xF0) == 0xE0 ? 3
                       : (byte & 0xF8) == 0xF0 ? 4
                                               : 0;
  // The candidate bytes are checked with is_valid_utf8, so overlong forms, surrogates and
  // truncated sequences all become a one-byte U+FFFD.
  if (length == 0 || at + length > text.size() || !is_valid_utf8(text.substr(at, length)))
    return {0xFFFD, 1};
  if (length == 1) return {byte, 1};
  // 0x7F >> length keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  char32_t code = byte & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  return {code, length};
}

// Where the code point that ends just before `end` starts.
std::size_t code_point_start_before(std::string_view text, std::size_t end) {
  // Requires end > 0. Steps back over at most three continuation bytes. If the bytes found are not
  // exactly one well-formed code point ending at end, the last byte is taken alone, matching
  // code_point_at's one-byte U+FFFD.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  return code_point_at(text, start).second == end - start ? start : end - 1;
}

}  // namespace

std::string_view trim_whitespace(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size()) {
    auto [code, length] = code_point_at(text, first);
    if (!is_white_space(code)) break;
    first += length;
  }
  std::size_t last = text.size();
  while (last > first) {
    std::size_t start = code_point_start_before(text, last);
    // Stops when the code point would begin before first, so the backward walk never re-enters
    // what the forward walk already trimmed.
    if (start < first || !is_white_space(code_point_at(text, start).first)) break;
    last = start;
  }
  return text.substr(first, last - first);
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  auto content = platform::read_small_file(path, MAX_TEXT_FILE_BYTES);
  if (!content || !is_valid_utf8(*content)) return std::nullopt;
  return content;
}

}  // namespace shell
