#include "platform/url/percent_encoding.hpp"

#include <array>
#include <cstdint>

namespace platform::url::detail {

namespace {

// The sets as the standard composes them, each from the one before.
// https://url.spec.whatwg.org/#c0-control-percent-encode-set
constexpr bool c0_control_set(char32_t c) { return c <= 0x1F || c > 0x7E; }
// https://url.spec.whatwg.org/#fragment-percent-encode-set
constexpr bool fragment_set(char32_t c) {
  return c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
// https://url.spec.whatwg.org/#query-percent-encode-set
constexpr bool query_set(char32_t c) {
  return c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
// https://url.spec.whatwg.org/#special-query-percent-encode-set
constexpr bool special_query_set(char32_t c) { return query_set(c) || c == '\''; }
// https://url.spec.whatwg.org/#path-percent-encode-set
constexpr bool path_set(char32_t c) {
  return query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
// https://url.spec.whatwg.org/#userinfo-percent-encode-set
constexpr bool userinfo_set(char32_t c) {
  return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= ']') || c == '|';
}

constexpr int SET_COUNT = 6;

// One bit per set for each ASCII code point, so a look-up is one load.
constexpr std::array<std::uint8_t, 128> make_ascii_table() {
  std::array<std::uint8_t, 128> table{};
  for (char32_t c = 0; c < 128; ++c) {
    bool in[SET_COUNT] = {c0_control_set(c),    fragment_set(c), query_set(c),
                          special_query_set(c), path_set(c),     userinfo_set(c)};
    for (int set = 0; set < SET_COUNT; ++set) {
      if (in[set]) table[c] |= std::uint8_t(1u << set);
    }
  }
  return table;
}

constexpr std::array<std::uint8_t, 128> ASCII_TABLE = make_ascii_table();

constexpr char UPPER_HEX[] = "0123456789ABCDEF";

void percent_encode_byte(unsigned char byte, std::string& output) {
  output += '%';
  output += UPPER_HEX[byte >> 4];
  output += UPPER_HEX[byte & 0xF];
}

}  // namespace

bool in_encode_set(char32_t code_point, EncodeSet set) {
  if (code_point >= 128) return true;
  return (ASCII_TABLE[code_point] >> static_cast<int>(set)) & 1;
}

int hex_digit_value(char32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return int(c - 'a' + 10);
}

void append_utf8(char32_t c, std::string& output) {
  if (c < 0x80) {
    output += char(c);
  } else if (c < 0x800) {
    output += char(0xC0 | (c >> 6));
    output += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    output += char(0xE0 | (c >> 12));
    output += char(0x80 | ((c >> 6) & 0x3F));
    output += char(0x80 | (c & 0x3F));
  } else {
    output += char(0xF0 | (c >> 18));
    output += char(0x80 | ((c >> 12) & 0x3F));
    output += char(0x80 | ((c >> 6) & 0x3F));
    output += char(0x80 | (c & 0x3F));
  }
}

std::string utf8_encode(std::u32string_view code_points) {
  std::string output;
  for (char32_t c : code_points) append_utf8(c, output);
  return output;
}

void utf8_percent_encode(char32_t code_point, EncodeSet set, std::string& output) {
  // 1. If codePoint is not in the set, it is appended as itself.
  if (!in_encode_set(code_point, set)) {
    output += char(code_point);
    return;
  }
  // 2. Otherwise each byte of its UTF-8 encoding is percent-encoded.
  std::string bytes;
  append_utf8(code_point, bytes);
  for (unsigned char byte : bytes) percent_encode_byte(byte, output);
}

void utf8_percent_encode(std::string_view utf8, EncodeSet set, std::string& output) {
  for (unsigned char byte : utf8) {
    if (byte < 128 && !in_encode_set(byte, set)) {
      output += char(byte);
    } else {
      percent_encode_byte(byte, output);
    }
  }
}

std::string percent_decode(std::string_view input) {
  // 1. Let output be an empty byte sequence.
  std::string output;
  output.reserve(input.size());
  // 2. For each byte in input:
  for (std::size_t i = 0; i < input.size(); ++i) {
    char byte = input[i];
    // 1-2. A byte that is not "%", or "%" not followed by two hex digits, is kept.
    if (byte != '%' || i + 2 >= input.size() || !is_ascii_hex_digit(input[i + 1]) ||
        !is_ascii_hex_digit(input[i + 2])) {
      output += byte;
      continue;
    }
    // 3. Otherwise the two hex digits give the byte, and are skipped.
    output += char(hex_digit_value(input[i + 1]) * 16 + hex_digit_value(input[i + 2]));
    i += 2;
  }
  return output;
}

namespace {

// https://encoding.spec.whatwg.org/#utf-8-decoder, with U+FFFD for each error,
// appending to output. Returns whether there was none.
bool decode_utf8(std::string_view bytes, std::u32string& output) {
  // Every byte gives at most one code point: size once, write by index.
  std::size_t written = output.size();
  output.resize(written + bytes.size());
  char32_t* out = output.data();
  bool well_formed = true;
  char32_t code_point = 0;
  int bytes_seen = 0;
  int bytes_needed = 0;
  unsigned lower_boundary = 0x80;
  unsigned upper_boundary = 0xBF;
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (bytes_needed == 0) {
      ++i;
      if (byte <= 0x7F) {
        out[written++] = byte;
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower_boundary = 0xA0;
        if (byte == 0xED) upper_boundary = 0x9F;
        bytes_needed = 2;
        code_point = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower_boundary = 0x90;
        if (byte == 0xF4) upper_boundary = 0x8F;
        bytes_needed = 3;
        code_point = byte & 0x7;
      } else {
        out[written++] = U'\uFFFD';
        well_formed = false;
      }
      continue;
    }
    if (byte < lower_boundary || byte > upper_boundary) {
      // The byte is not consumed: it starts the next sequence.
      code_point = 0;
      bytes_needed = bytes_seen = 0;
      lower_boundary = 0x80;
      upper_boundary = 0xBF;
      out[written++] = U'\uFFFD';
      well_formed = false;
      continue;
    }
    ++i;
    lower_boundary = 0x80;
    upper_boundary = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++bytes_seen == bytes_needed) {
      out[written++] = code_point;
      code_point = 0;
      bytes_needed = bytes_seen = 0;
    }
  }
  if (bytes_needed != 0) {
    out[written++] = U'\uFFFD';
    well_formed = false;
  }
  output.resize(written);
  return well_formed;
}

}  // namespace

std::u32string utf8_decode(std::string_view bytes) {
  std::u32string output;
  decode_utf8(bytes, output);
  return output;
}

bool is_valid_utf8(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    if (byte >= 0x80) {
      std::u32string ignored;
      return decode_utf8(bytes, ignored);
    }
  }
  return true;
}

}  // namespace platform::url::detail
