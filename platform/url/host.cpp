#include "platform/url/host.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/url/idna.hpp"
#include "platform/url/percent_encoding.hpp"

namespace platform::url::detail {

namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || is_c0_control(c) || c == '%' || c == 0x7F;
}

bool is_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Any number from here on fails every check of the IPv4 parser, so the
// number parser stops growing there instead of overflowing.
constexpr std::uint64_t IPV4_NUMBER_CEILING = std::uint64_t(1) << 32;

struct Ipv4Number {
  std::uint64_t value;
  bool validation_error;
};

// https://url.spec.whatwg.org/#ipv4-number-parser
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) return std::nullopt;
  // 2. Let validationError be false.
  bool validation_error = false;
  // 3. Let R be 10.
  int radix = 10;
  // 4. If input starts with "0x" or "0X": remove them, R is 16.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    validation_error = true;
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    // 5. Otherwise, a leading "0" of at least two code points: R is 8.
    validation_error = true;
    input.remove_prefix(1);
    radix = 8;
  }
  // 6. If input is the empty string, then return (0, true).
  if (input.empty()) return Ipv4Number{0, true};
  // 7-8. Every code point must be a radix-R digit; output is their value.
  std::uint64_t output = 0;
  for (char c : input) {
    int digit;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = hex_digit_value(c);
    } else if (c >= '0' && c <= (radix == 8 ? '7' : '9')) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    output = std::min(output * radix + digit, IPV4_NUMBER_CEILING);
  }
  // 9. Return (output, validationError).
  return Ipv4Number{output, validation_error};
}

void append_number(std::uint64_t value, int base, std::string& output) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, base);
  output.append(digits, end);
}

// https://url.spec.whatwg.org/#find-the-ipv6-address-compressed-piece-index
std::optional<int> find_compressed_piece_index(const Ipv6Address& address) {
  // 1-4. longestIndex is null, longestSize 1, foundIndex null, foundSize 0.
  std::optional<int> longest_index;
  int longest_size = 1;
  std::optional<int> found_index;
  int found_size = 0;
  // 5. For each pieceIndex of address's pieces's indices:
  for (int piece_index = 0; piece_index < 8; ++piece_index) {
    if (address[piece_index] != 0) {
      // 1. A piece that is not 0 ends a run of zeros.
      if (found_size > longest_size) {
        longest_index = found_index;
        longest_size = found_size;
      }
      found_index.reset();
      found_size = 0;
    } else {
      // 2. Otherwise the run of zeros grows.
      if (!found_index) found_index = piece_index;
      ++found_size;
    }
  }
  // 6. If foundSize is greater than longestSize, then return foundIndex.
  if (found_size > longest_size) return found_index;
  // 7. Return longestIndex.
  return longest_index;
}

}  // namespace

Result<std::string> parse_host(std::string_view input, bool is_opaque) {
  // 1. If input starts with U+005B ([):
  if (!input.empty() && input.front() == '[') {
    // 1. If input does not end with U+005D (]), IPv6-unclosed validation error, return failure.
    if (input.back() != ']') return Error{"unclosed IPv6 address (IPv6-unclosed)"};
    // 2. Return the result of IPv6 parsing input without its brackets.
    std::optional<Ipv6Address> address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Error{"invalid IPv6 address"};
    return "[" + serialize_ipv6(*address) + "]";
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) {
    std::optional<std::string> host = parse_opaque_host(input);
    if (!host) return Error{"forbidden code point in host (host-invalid-code-point)"};
    return std::move(*host);
  }
  // 3. Assert: input is not the empty string.
  // 4-5. Let domain be the UTF-8 decode without BOM of the percent-decoding of
  // input. Ill-formed UTF-8 would become U+FFFD, on which the domain parser
  // fails; the bytes are kept as they are and checked there.
  std::string domain = percent_decode(input);
  // 6. Let asciiDomain be the result of running the domain parser with domain and false.
  Result<std::string> ascii_domain = parse_domain(domain);
  // 7. If asciiDomain is failure, then return failure.
  if (!ascii_domain) return ascii_domain;
  // 8. If asciiDomain ends in a number, return the result of IPv4 parsing asciiDomain.
  if (ends_in_a_number(*ascii_domain)) {
    std::optional<std::uint32_t> address = parse_ipv4(*ascii_domain);
    if (!address) return Error{"invalid IPv4 address"};
    return serialize_ipv4(*address);
  }
  // 9. Return asciiDomain.
  return ascii_domain;
}

Result<std::string> parse_domain(std::string_view domain) {
  // 1-3. The strict run only signals validation errors, which are not kept.
  std::string result;
  if (is_ascii(domain)) {
    // 5. If domain is an ASCII string, then set result to domain, lowercased.
    result.reserve(domain.size());
    for (char c : domain) result += char(ascii_lowercase(c));
  } else {
    // 6. Otherwise, set result to the result of running domain parser ToASCII
    // with domain and false; on failure return failure.
    if (!is_valid_utf8(domain)) return Error{"host is not UTF-8 (domain-to-ASCII)"};
    Result<std::string> ascii = unicode_to_ascii(domain);
    if (!ascii) return ascii;
    result = std::move(*ascii);
  }
  // 7. If result is the empty string, then return failure.
  if (result.empty()) return Error{"empty host (domain-to-ASCII)"};
  // 8. If result contains a forbidden domain code point, then return failure.
  for (unsigned char c : result) {
    if (is_forbidden_domain_code_point(c)) {
      return Error{"forbidden code point in domain (domain-invalid-code-point)"};
    }
  }
  // 9. Return result.
  return result;
}

bool ends_in_a_number(std::string_view input) {
  // 1-3. Split on U+002E (.), dropping a last empty part.
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  // 4. Let last be the last item in parts.
  std::size_t dot = input.rfind('.');
  std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 5. If last is not empty and contains only ASCII digits, then return true.
  if (!last.empty()) {
    bool only_digits = true;
    for (char c : last) only_digits = only_digits && is_ascii_digit(c);
    if (only_digits) return true;
  }
  // 6. If parsing last as an IPv4 number does not return failure, then return true.
  // 7. Return false.
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  std::string_view parts[5];
  std::size_t part_count = 0;
  for (std::size_t start = 0;;) {
    std::size_t dot = input.find('.', start);
    // 4. More than four parts (with a last empty one dropped) is failure.
    if (part_count == 5) return std::nullopt;
    parts[part_count++] = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // 2. If the last item in parts is the empty string, remove it (when it is not the only one).
  if (parts[part_count - 1].empty() && part_count > 1) --part_count;
  // 4. If parts's size is greater than 4, return failure.
  if (part_count > 4) return std::nullopt;
  // 5-6. Let numbers be the IPv4 numbers of the parts; a part that is not one is failure.
  std::uint64_t numbers[4];
  for (std::size_t i = 0; i < part_count; ++i) {
    std::optional<Ipv4Number> result = parse_ipv4_number(parts[i]);
    if (!result) return std::nullopt;
    numbers[i] = result->value;
  }
  // 8. If any but the last item in numbers is greater than 255, then return failure.
  for (std::size_t i = 0; i + 1 < part_count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // 9. If the last item is at least 256^(5 - numbers's size), then return failure.
  if (numbers[part_count - 1] >= (std::uint64_t(1) << (8 * (5 - part_count)))) {
    return std::nullopt;
  }
  // 10-11. Let ipv4 be the last item in numbers, and remove it.
  std::uint64_t ipv4 = numbers[part_count - 1];
  // 12-13. Add each other number n at its place: n × 256^(3 − counter).
  for (std::size_t counter = 0; counter + 1 < part_count; ++counter) {
    ipv4 += numbers[counter] << (8 * (3 - counter));
  }
  // 14. Return ipv4.
  return static_cast<std::uint32_t>(ipv4);
}

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  // 1. Let address be a new IPv6 address whose pieces are all 0.
  Ipv6Address address{};
  // 2. Let pieceIndex be 0.
  int piece_index = 0;
  // 3. Let compress be null.
  std::optional<int> compress;
  // 4. Let pointer be a pointer for input.
  std::size_t pointer = 0;
  auto c = [&]() -> char32_t {
    return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : EOF_CODE_POINT;
  };
  // 5. If c is U+003A (:):
  if (c() == ':') {
    // 1. If remaining does not start with U+003A (:), IPv6-invalid-compression, return failure.
    if (input.substr(1, 1) != ":") return std::nullopt;
    // 2. Increase pointer by 2.
    pointer += 2;
    // 3. Increase pieceIndex by 1 and then set compress to pieceIndex.
    compress = ++piece_index;
  }
  // 6. While c is not the EOF code point:
  while (c() != EOF_CODE_POINT) {
    // 1. If pieceIndex is 8, IPv6-too-many-pieces validation error, return failure.
    if (piece_index == 8) return std::nullopt;
    // 2. If c is U+003A (:):
    if (c() == ':') {
      // 1. If compress is non-null, IPv6-multiple-compression validation error, return failure.
      if (compress) return std::nullopt;
      // 2. Increase pointer and pieceIndex by 1, set compress to pieceIndex, and continue.
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // 3. Let value and length be 0.
    unsigned value = 0;
    std::size_t length = 0;
    // 4. While length is less than 4 and c is an ASCII hex digit, add it to value.
    while (length < 4 && is_ascii_hex_digit(c())) {
      value = value * 0x10 + hex_digit_value(c());
      ++pointer;
      ++length;
    }
    // 5. If c is U+002E (.):
    if (c() == '.') {
      // 1. If length is 0, IPv4-in-IPv6-invalid-code-point validation error, return failure.
      if (length == 0) return std::nullopt;
      // 2. Decrease pointer by length.
      pointer -= length;
      // 3. If pieceIndex is greater than 6, IPv4-in-IPv6-too-many-pieces, return failure.
      if (piece_index > 6) return std::nullopt;
      // 4. Let numbersSeen be 0.
      int numbers_seen = 0;
      // 5. While c is not the EOF code point:
      while (c() != EOF_CODE_POINT) {
        // 1. Let ipv4Piece be null.
        std::optional<unsigned> ipv4_piece;
        // 2. If numbersSeen is greater than 0: a "." must follow, unless four were seen.
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        // 3. If c is not an ASCII digit, IPv4-in-IPv6-invalid-code-point, return failure.
        if (!is_ascii_digit(c())) return std::nullopt;
        // 4. While c is an ASCII digit:
        while (is_ascii_digit(c())) {
          // 1. Let number be c interpreted as decimal number.
          unsigned number = c() - '0';
          if (!ipv4_piece) {
            // 2. If ipv4Piece is null, then set ipv4Piece to number.
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            // 3. Otherwise, if ipv4Piece is 0, a leading zero: return failure.
            return std::nullopt;
          } else {
            // 4. Otherwise, set ipv4Piece to ipv4Piece × 10 + number.
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          // 5. If ipv4Piece is greater than 255, IPv4-in-IPv6-out-of-range-part, return failure.
          if (*ipv4_piece > 255) return std::nullopt;
          // 6. Increase pointer by 1.
          ++pointer;
        }
        // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
        address[piece_index] = std::uint16_t(address[piece_index] * 0x100 + *ipv4_piece);
        // 6. Increase numbersSeen by 1.
        ++numbers_seen;
        // 7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      // 6. If numbersSeen is not 4, IPv4-in-IPv6-too-few-parts validation error, return failure.
      if (numbers_seen != 4) return std::nullopt;
      // 7. Break.
      break;
    }
    if (c() == ':') {
      // 6. Otherwise, if c is U+003A (:): increase pointer by 1; EOF then is failure.
      ++pointer;
      if (c() == EOF_CODE_POINT) return std::nullopt;
    } else if (c() != EOF_CODE_POINT) {
      // 7. Otherwise, if c is not the EOF code point, IPv6-invalid-code-point, return failure.
      return std::nullopt;
    }
    // 9. Set address[pieceIndex] to value.
    address[piece_index] = std::uint16_t(value);
    // 10. Increase pieceIndex by 1.
    ++piece_index;
  }
  if (compress) {
    // 7. If compress is non-null: move the pieces after it to the end.
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if pieceIndex is not 8, IPv6-too-few-pieces validation error, return failure.
    return std::nullopt;
  }
  // 9. Return address.
  return address;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  // 1. If input contains a forbidden host code point, return failure.
  for (unsigned char c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  // 2-3. Code points that are not URL units are validation errors only.
  // 4. Return the UTF-8 percent-encoding of input using the C0 control percent-encode set.
  std::string output;
  output.reserve(input.size());
  utf8_percent_encode(input, EncodeSet::c0_control, output);
  return output;
}

std::string serialize_ipv4(std::uint32_t address) {
  // 1-4. The four bytes, most significant first, as decimal numbers joined by ".".
  std::string output;
  for (int i = 3; i >= 0; --i) {
    append_number((address >> (8 * i)) & 0xFF, 10, output);
    if (i != 0) output += '.';
  }
  return output;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // 1. Let output be the empty string.
  std::string output;
  // 2. Let compress be the result of finding the IPv6 address compressed piece index.
  std::optional<int> compress = find_compressed_piece_index(address);
  // 3. Let ignore0 be false.
  bool ignore0 = false;
  // 4. For each pieceIndex of address's pieces's indices:
  for (int piece_index = 0; piece_index < 8; ++piece_index) {
    // 1. If ignore0 is true and address[pieceIndex] is 0, then continue.
    if (ignore0 && address[piece_index] == 0) continue;
    // 2. Otherwise, if ignore0 is true, set ignore0 to false.
    ignore0 = false;
    // 3. If compress is pieceIndex: append "::" (at the start) or ":", set ignore0.
    if (compress == piece_index) {
      output += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    // 4. Append address[pieceIndex] as the shortest lowercase hexadecimal number.
    append_number(address[piece_index], 16, output);
    // 5. If pieceIndex is not 7, then append U+003A (:) to output.
    if (piece_index != 7) output += ':';
  }
  // 5. Return output.
  return output;
}

}  // namespace platform::url::detail
