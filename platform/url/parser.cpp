#include "platform/url/parser.hpp"

#include <algorithm>
#include <utility>

#include "platform/url/host.hpp"
#include "platform/url/percent_encoding.hpp"

namespace platform::url::detail {

namespace {

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

bool ascii_case_insensitive_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lowercase(x) == ascii_lowercase(y);
         });
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_path_segment(std::string_view segment) {
  return segment == "." || ascii_case_insensitive_equal(segment, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_path_segment(std::string_view segment) {
  return segment == ".." || ascii_case_insensitive_equal(segment, ".%2e") ||
         ascii_case_insensitive_equal(segment, "%2e.") ||
         ascii_case_insensitive_equal(segment, "%2e%2e");
}

// https://url.spec.whatwg.org/#windows-drive-letter
template <class String>
bool is_windows_drive_letter(const String& text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::u32string_view text) {
  // Its length is at least 2, its first two code points are a Windows drive
  // letter, and its length is 2 or its third code point is /, \, ? or #.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  char32_t third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

std::size_t code_point_length(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

// The first segment of a serialized path that is a list, if any.
std::string_view first_path_segment(std::string_view path) {
  if (path.empty()) return {};
  std::size_t end = path.find('/', 1);
  return path.substr(1, end == std::string_view::npos ? end : end - 1);
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

Result<Url> Parser::parse(std::string_view input, const Url* base) {
  // The input as a scalar value string, as the API's string conversion makes it.
  std::u32string code_points = utf8_decode(input);
  // 1. url is not given: set url to a new URL, and remove any leading and
  // trailing C0 control or space from input.
  std::size_t begin = 0;
  std::size_t end = code_points.size();
  while (begin < end && is_c0_control_or_space(code_points[begin])) ++begin;
  while (end > begin && is_c0_control_or_space(code_points[end - 1])) --end;
  code_points.erase(end);
  code_points.erase(0, begin);
  // 2-3. Remove all ASCII tab or newline from input.
  std::erase_if(code_points, is_ascii_tab_or_newline);
  Parser parser(std::move(code_points), base);
  return parser.run();
}

void Parser::set_scheme(std::string scheme) {
  url_.scheme_ = std::move(scheme);
  special_ = is_special_scheme(url_.scheme_);
}

void Parser::shorten_path() {
  // 1. Assert: url does not have an opaque path.
  // 2. Let path be url's path.
  std::string& path = url_.path_;
  // 3. If url's scheme is "file", path's size is 1, and path[0] is a
  // normalized Windows drive letter, then return.
  if (url_.scheme_ == "file" && !path.empty() && path.find('/', 1) == std::string::npos &&
      is_normalized_windows_drive_letter(first_path_segment(path))) {
    return;
  }
  // 4. Remove path's last item, if any.
  if (!path.empty()) path.erase(path.rfind('/'));
}

void Parser::append_path_segment(std::string_view segment) {
  url_.path_ += '/';
  url_.path_ += segment;
}

std::u32string_view Parser::substring_from(std::ptrdiff_t pointer) const {
  return std::u32string_view(input_).substr(
      std::min<std::size_t>(static_cast<std::size_t>(pointer), input_.size()));
}

Result<Url> Parser::run() {
  // 4. Let state be the scheme start state (there is no state override here).
  State state = State::scheme_start;
  // 5. The encoding is UTF-8.
  // 6. Let buffer be the empty string (held as UTF-8).
  std::string buffer;
  // 7. Let atSignSeen, insideBrackets, and passwordTokenSeen be false.
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  // 8. Let pointer be a pointer for input.
  std::ptrdiff_t pointer = 0;
  const auto length = static_cast<std::ptrdiff_t>(input_.size());
  auto remaining_starts_with = [&](char32_t c) {
    return pointer + 1 < length && input_[pointer + 1] == c;
  };

  // 9. Keep running the state machine. If after a run pointer points to the
  // EOF code point, stop; otherwise increase pointer by 1 and continue.
  for (;; ++pointer) {
    const char32_t c = pointer < length ? input_[pointer] : EOF_CODE_POINT;
    switch (state) {
      // https://url.spec.whatwg.org/#scheme-start-state
      case State::scheme_start:
        if (is_ascii_alpha(c)) {
          // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set
          // state to scheme state.
          buffer += char(ascii_lowercase(c));
          state = State::scheme;
        } else {
          // 2. Otherwise, set state to no scheme state and decrease pointer by 1.
          state = State::no_scheme;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#scheme-state
      case State::scheme:
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          // 1. If c is an ASCII alphanumeric, +, -, or ., append c, lowercased, to buffer.
          buffer += char(ascii_lowercase(c));
        } else if (c == ':') {
          // 2. Otherwise, if c is U+003A (:):
          // 2. Set url's scheme to buffer.
          set_scheme(std::move(buffer));
          // 4. Set buffer to the empty string.
          buffer.clear();
          if (url_.scheme_ == "file") {
            // 5. If url's scheme is "file", set state to file state.
            state = State::file;
          } else if (special_ && base_ && base_->scheme_ == url_.scheme_) {
            // 6. Otherwise, if url is special, base is non-null, and base's scheme
            // is url's scheme, set state to special relative or authority state.
            state = State::special_relative_or_authority;
          } else if (special_) {
            // 7. Otherwise, if url is special, set state to special authority slashes state.
            state = State::special_authority_slashes;
          } else if (remaining_starts_with('/')) {
            // 8. Otherwise, if remaining starts with an U+002F (/), set state to
            // path or authority state and increase pointer by 1.
            state = State::path_or_authority;
            ++pointer;
          } else {
            // 9. Otherwise, set url's path to the empty string and set state to
            // opaque path state.
            url_.path_.clear();
            url_.opaque_path_ = true;
            state = State::opaque_path;
          }
        } else {
          // 3. Otherwise, set buffer to the empty string, state to no scheme
          // state, and start over (from the first code point in input).
          buffer.clear();
          state = State::no_scheme;
          pointer = -1;
        }
        break;

      // https://url.spec.whatwg.org/#no-scheme-state
      case State::no_scheme:
        if (!base_ || (base_->opaque_path_ && c != '#')) {
          // 1. If base is null, or base has an opaque path and c is not U+0023
          // (#), missing-scheme-non-relative-URL validation error, return failure.
          return Error{"relative URL without a base (missing-scheme-non-relative-URL)"};
        } else if (base_->opaque_path_ && c == '#') {
          // 2. Otherwise, if base has an opaque path and c is U+0023 (#), set
          // url's scheme, path and query to base's, url's fragment to the empty
          // string, and set state to fragment state.
          set_scheme(base_->scheme_);
          url_.path_ = base_->path_;
          url_.opaque_path_ = true;
          url_.query_ = base_->query_;
          url_.fragment_.emplace();
          state = State::fragment;
        } else if (base_->scheme_ != "file") {
          // 3. Otherwise, if base's scheme is not "file", set state to relative
          // state and decrease pointer by 1.
          state = State::relative;
          --pointer;
        } else {
          // 4. Otherwise, set state to file state and decrease pointer by 1.
          state = State::file;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#special-relative-or-authority-state
      case State::special_relative_or_authority:
        if (c == '/' && remaining_starts_with('/')) {
          // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set
          // state to special authority ignore slashes state and increase pointer by 1.
          state = State::special_authority_ignore_slashes;
          ++pointer;
        } else {
          // 2. Otherwise, set state to relative state and decrease pointer by 1.
          state = State::relative;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#path-or-authority-state
      case State::path_or_authority:
        if (c == '/') {
          // 1. If c is U+002F (/), then set state to authority state.
          state = State::authority;
        } else {
          // 2. Otherwise, set state to path state, and decrease pointer by 1.
          state = State::path;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#relative-state
      case State::relative:
        // 1. Assert: base's scheme is not "file".
        // 2. Set url's scheme to base's scheme.
        set_scheme(base_->scheme_);
        if (c == '/') {
          // 3. If c is U+002F (/), then set state to relative slash state.
          state = State::relative_slash;
        } else if (special_ && c == '\\') {
          // 4. Otherwise, if url is special and c is U+005C (\), set state to
          // relative slash state.
          state = State::relative_slash;
        } else {
          // 5. Otherwise:
          // 1. Set url's username, password, host, port, path and query to base's.
          url_.username_ = base_->username_;
          url_.password_ = base_->password_;
          url_.host_ = base_->host_;
          url_.port_ = base_->port_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (c == '?') {
            // 2. If c is U+003F (?), then set url's query to the empty string,
            // and state to query state.
            url_.query_.emplace();
            state = State::query;
          } else if (c == '#') {
            // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty
            // string and state to fragment state.
            url_.fragment_.emplace();
            state = State::fragment;
          } else if (c != EOF_CODE_POINT) {
            // 4. Otherwise, if c is not the EOF code point: set url's query to
            // null, shorten url's path, set state to path state and decrease
            // pointer by 1.
            url_.query_.reset();
            shorten_path();
            state = State::path;
            --pointer;
          }
        }
        break;

      // https://url.spec.whatwg.org/#relative-slash-state
      case State::relative_slash:
        if (special_ && (c == '/' || c == '\\')) {
          // 1. If url is special and c is U+002F (/) or U+005C (\), then set
          // state to special authority ignore slashes state.
          state = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          // 2. Otherwise, if c is U+002F (/), then set state to authority state.
          state = State::authority;
        } else {
          // 3. Otherwise, set url's username, password, host and port to base's,
          // state to path state, and then, decrease pointer by 1.
          url_.username_ = base_->username_;
          url_.password_ = base_->password_;
          url_.host_ = base_->host_;
          url_.port_ = base_->port_;
          state = State::path;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#special-authority-slashes-state
      case State::special_authority_slashes:
        if (c == '/' && remaining_starts_with('/')) {
          // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set
          // state to special authority ignore slashes state and increase pointer by 1.
          state = State::special_authority_ignore_slashes;
          ++pointer;
        } else {
          // 2. Otherwise, set state to special authority ignore slashes state and
          // decrease pointer by 1.
          state = State::special_authority_ignore_slashes;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
      case State::special_authority_ignore_slashes:
        // 1. If c is neither U+002F (/) nor U+005C (\), then set state to
        // authority state and decrease pointer by 1.
        // 2. Otherwise, the slash is skipped (a validation error only).
        if (c != '/' && c != '\\') {
          state = State::authority;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#authority-state
      case State::authority:
        if (c == '@') {
          // 1. If c is U+0040 (@), then:
          // 2. If atSignSeen is true, then prepend "%40" to buffer.
          if (at_sign_seen) buffer.insert(0, "%40");
          // 3. Set atSignSeen to true.
          at_sign_seen = true;
          // 4. For each codePoint in buffer: the first ":" starts the password;
          // everything else is UTF-8 percent-encoded using the userinfo
          // percent-encode set and appended to the password or username.
          for (std::size_t i = 0; i < buffer.size(); ++i) {
            if (buffer[i] == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            std::string& target = password_token_seen ? url_.password_ : url_.username_;
            utf8_percent_encode(std::string_view(buffer).substr(i, 1), EncodeSet::userinfo, target);
          }
          // 5. Set buffer to the empty string.
          buffer.clear();
        } else if (c == EOF_CODE_POINT || c == '/' || c == '?' || c == '#' ||
                   (special_ && c == '\\')) {
          // 2. Otherwise, if c is the EOF code point, /, ?, or #, or url is
          // special and c is U+005C (\):
          // 1. If atSignSeen is true and buffer is the empty string, host-missing
          // validation error, return failure.
          if (at_sign_seen && buffer.empty()) {
            return Error{"credentials without a host (host-missing)"};
          }
          // 2. Decrease pointer by buffer's code point length + 1, set buffer to
          // the empty string, and set state to host state.
          pointer -= static_cast<std::ptrdiff_t>(code_point_length(buffer)) + 1;
          buffer.clear();
          state = State::host;
        } else {
          // 3. Otherwise, append c to buffer.
          append_utf8(c, buffer);
        }
        break;

      // https://url.spec.whatwg.org/#host-state
      case State::host:
        // 1. There is no state override.
        if (c == ':' && !inside_brackets) {
          // 2. Otherwise, if c is U+003A (:) and insideBrackets is false:
          // 1. If buffer is the empty string, host-missing validation error, return failure.
          if (buffer.empty()) return Error{"port without a host (host-missing)"};
          // 3. Let host be the result of host parsing buffer with url is not special.
          Result<std::string> host = parse_host(buffer, !special_);
          // 4. If host is failure, then return failure.
          if (!host) return host.error();
          // 5. Set url's host to host, buffer to the empty string, and state to port state.
          url_.host_ = std::move(*host);
          buffer.clear();
          state = State::port;
        } else if (c == EOF_CODE_POINT || c == '/' || c == '?' || c == '#' ||
                   (special_ && c == '\\')) {
          // 3. Otherwise, if c is the EOF code point, /, ?, or #, or url is
          // special and c is U+005C (\), then decrease pointer by 1, and:
          --pointer;
          // 1. If url is special and buffer is the empty string, host-missing
          // validation error, return failure.
          if (special_ && buffer.empty()) return Error{"missing host (host-missing)"};
          // 3. Let host be the result of host parsing buffer with url is not special.
          Result<std::string> host = parse_host(buffer, !special_);
          // 4. If host is failure, then return failure.
          if (!host) return host.error();
          // 5. Set url's host to host, buffer to the empty string, and state to
          // path start state.
          url_.host_ = std::move(*host);
          buffer.clear();
          state = State::path_start;
        } else {
          // 4. Otherwise: brackets open and close an IPv6 address; append c to buffer.
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          append_utf8(c, buffer);
        }
        break;

      // https://url.spec.whatwg.org/#port-state
      case State::port:
        if (is_ascii_digit(c)) {
          // 1. If c is an ASCII digit, append c to buffer.
          buffer += char(c);
        } else if (c == EOF_CODE_POINT || c == '/' || c == '?' || c == '#' ||
                   (special_ && c == '\\')) {
          // 2. Otherwise, if c is the EOF code point, /, ?, or #, or url is
          // special and c is U+005C (\):
          if (!buffer.empty()) {
            // 1. Let port be the integer that buffer represents in radix 10.
            // 2. If port is not a 16-bit unsigned integer, port-out-of-range
            // validation error, return failure.
            std::uint32_t port = 0;
            for (char digit : buffer) {
              port = port * 10 + std::uint32_t(digit - '0');
              if (port > 0xFFFF) return Error{"port out of range (port-out-of-range)"};
            }
            // 3. Set url's port to null, if port is url's scheme's default port;
            // otherwise to port.
            if (Url::default_port(url_.scheme_) == port) {
              url_.port_.reset();
            } else {
              url_.port_ = std::uint16_t(port);
            }
            // 4. Set buffer to the empty string.
            buffer.clear();
          }
          // 3. Set state to path start state and decrease pointer by 1.
          state = State::path_start;
          --pointer;
        } else {
          // 3. Otherwise, port-invalid validation error, return failure.
          return Error{"invalid port (port-invalid)"};
        }
        break;

      // https://url.spec.whatwg.org/#file-state
      case State::file:
        // 1. Set url's scheme to "file".
        set_scheme("file");
        // 2. Set url's host to the empty string.
        url_.host_.emplace();
        if (c == '/' || c == '\\') {
          // 3. If c is U+002F (/) or U+005C (\), then set state to file slash state.
          state = State::file_slash;
        } else if (base_ && base_->scheme_ == "file") {
          // 4. Otherwise, if base is non-null and base's scheme is "file":
          // 1. Set url's host, path and query to base's.
          url_.host_ = base_->host_;
          url_.path_ = base_->path_;
          url_.query_ = base_->query_;
          if (c == '?') {
            // 2. If c is U+003F (?), then set url's query to the empty string and
            // state to query state.
            url_.query_.emplace();
            state = State::query;
          } else if (c == '#') {
            // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty
            // string and state to fragment state.
            url_.fragment_.emplace();
            state = State::fragment;
          } else if (c != EOF_CODE_POINT) {
            // 4. Otherwise, if c is not the EOF code point:
            // 1. Set url's query to null.
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(substring_from(pointer))) {
              // 2. If the code point substring from pointer to the end of input
              // does not start with a Windows drive letter, then shorten url's path.
              shorten_path();
            } else {
              // 3. Otherwise, set url's path to « » (a Windows drive letter quirk).
              url_.path_.clear();
            }
            // 4. Set state to path state and decrease pointer by 1.
            state = State::path;
            --pointer;
          }
        } else {
          // 5. Otherwise, set state to path state, and decrease pointer by 1.
          state = State::path;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#file-slash-state
      case State::file_slash:
        if (c == '/' || c == '\\') {
          // 1. If c is U+002F (/) or U+005C (\), then set state to file host state.
          state = State::file_host;
        } else {
          // 2. Otherwise:
          if (base_ && base_->scheme_ == "file") {
            // 1. If base is non-null and base's scheme is "file":
            // 1. Set url's host to base's host.
            url_.host_ = base_->host_;
            // 2. If the code point substring from pointer to the end of input does
            // not start with a Windows drive letter and base's path[0] is a
            // normalized Windows drive letter, then append base's path[0] to
            // url's path (a Windows drive letter quirk).
            std::string_view base_first = first_path_segment(base_->path_);
            if (!starts_with_windows_drive_letter(substring_from(pointer)) &&
                is_normalized_windows_drive_letter(base_first)) {
              append_path_segment(base_first);
            }
          }
          // 2. Set state to path state, and decrease pointer by 1.
          state = State::path;
          --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#file-host-state
      case State::file_host:
        if (c == EOF_CODE_POINT || c == '/' || c == '\\' || c == '?' || c == '#') {
          // 1. If c is the EOF code point, /, \, ?, or #, then decrease pointer by 1 and then:
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // 1. If buffer is a Windows drive letter, set state to path state.
            // buffer is not reset here and instead used in the path state.
            state = State::path;
          } else if (buffer.empty()) {
            // 2. Otherwise, if buffer is the empty string, then set url's host to
            // the empty string and state to path start state.
            url_.host_.emplace();
            state = State::path_start;
          } else {
            // 3. Otherwise:
            // 1. Let host be the result of host parsing buffer with url is not special.
            Result<std::string> host = parse_host(buffer, !special_);
            // 2. If host is failure, then return failure.
            if (!host) return host.error();
            // 3. If host is "localhost", then set host to the empty string.
            if (*host == "localhost") host->clear();
            // 4. Set url's host to host.
            url_.host_ = std::move(*host);
            // 6. Set buffer to the empty string and state to path start state.
            buffer.clear();
            state = State::path_start;
          }
        } else {
          // 2. Otherwise, append c to buffer.
          append_utf8(c, buffer);
        }
        break;

      // https://url.spec.whatwg.org/#path-start-state
      case State::path_start:
        if (special_) {
          // 1. If url is special: set state to path state, and if c is neither
          // U+002F (/) nor U+005C (\), then decrease pointer by 1.
          state = State::path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          // 2. Otherwise, if c is U+003F (?), set url's query to the empty string
          // and state to query state.
          url_.query_.emplace();
          state = State::query;
        } else if (c == '#') {
          // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty
          // string and state to fragment state.
          url_.fragment_.emplace();
          state = State::fragment;
        } else if (c != EOF_CODE_POINT) {
          // 4. Otherwise, if c is not the EOF code point: set state to path
          // state, and if c is not U+002F (/), then decrease pointer by 1.
          state = State::path;
          if (c != '/') --pointer;
        }
        break;

      // https://url.spec.whatwg.org/#path-state
      case State::path:
        if (c == EOF_CODE_POINT || c == '/' || (special_ && c == '\\') || c == '?' || c == '#') {
          // 1. If c is the EOF code point or /, or url is special and c is \, or
          // c is ? or #:
          const bool slash = c == '/' || (special_ && c == '\\');
          if (is_double_dot_path_segment(buffer)) {
            // 2. If buffer is a double-dot URL path segment: shorten url's path,
            // and unless c is a slash, append the empty string to url's path.
            shorten_path();
            if (!slash) append_path_segment("");
          } else if (is_single_dot_path_segment(buffer) && !slash) {
            // 3. Otherwise, if buffer is a single-dot URL path segment and c is
            // not a slash, append the empty string to url's path.
            append_path_segment("");
          } else if (!is_single_dot_path_segment(buffer)) {
            // 4. Otherwise, if buffer is not a single-dot URL path segment:
            // 1. If url's scheme is "file", url's path is empty, and buffer is a
            // Windows drive letter, then replace the second code point in buffer
            // with U+003A (:) (a Windows drive letter quirk).
            if (url_.scheme_ == "file" && url_.path_.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            // 2. Append buffer to url's path.
            append_path_segment(buffer);
          }
          // 5. Set buffer to the empty string.
          buffer.clear();
          if (c == '?') {
            // 6. If c is U+003F (?), then set url's query to the empty string and
            // state to query state.
            url_.query_.emplace();
            state = State::query;
          } else if (c == '#') {
            // 7. If c is U+0023 (#), then set url's fragment to the empty string
            // and state to fragment state.
            url_.fragment_.emplace();
            state = State::fragment;
          }
        } else {
          // 2. Otherwise: UTF-8 percent-encode c using the path percent-encode
          // set and append the result to buffer.
          utf8_percent_encode(c, EncodeSet::path, buffer);
        }
        break;

      // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
      case State::opaque_path:
        if (c == '?') {
          // 1. If c is U+003F (?), then set url's query to the empty string and
          // state to query state.
          url_.query_.emplace();
          state = State::query;
        } else if (c == '#') {
          // 2. Otherwise, if c is U+0023 (#), then set url's fragment to the
          // empty string and state to fragment state.
          url_.fragment_.emplace();
          state = State::fragment;
        } else if (c == ' ') {
          // 3. Otherwise, if c is U+0020 SPACE: if remaining starts with ? or #,
          // then append "%20" to url's path; otherwise append U+0020 SPACE.
          if (remaining_starts_with('?') || remaining_starts_with('#')) {
            url_.path_ += "%20";
          } else {
            url_.path_ += ' ';
          }
        } else if (c != EOF_CODE_POINT) {
          // 4. Otherwise, if c is not the EOF code point: UTF-8 percent-encode c
          // using the C0 control percent-encode set and append the result to
          // url's path.
          utf8_percent_encode(c, EncodeSet::c0_control, url_.path_);
        }
        break;

      // https://url.spec.whatwg.org/#query-state
      case State::query:
        // 1. The encoding is UTF-8.
        // 2-3. The standard collects the query in buffer and percent-encodes it
        // at # or the end; UTF-8 has no state between code points, so each one
        // is encoded as it comes, with the special-query percent-encode set if
        // url is special and the query percent-encode set otherwise.
        if (c == '#') {
          // 2.4. If c is U+0023 (#), then set url's fragment to the empty string
          // and state to fragment state.
          url_.fragment_.emplace();
          state = State::fragment;
        } else if (c != EOF_CODE_POINT) {
          utf8_percent_encode(c, special_ ? EncodeSet::special_query : EncodeSet::query,
                              *url_.query_);
        }
        break;

      // https://url.spec.whatwg.org/#fragment-state
      case State::fragment:
        // 1. If c is not the EOF code point: UTF-8 percent-encode c using the
        // fragment percent-encode set and append the result to url's fragment.
        if (c != EOF_CODE_POINT) utf8_percent_encode(c, EncodeSet::fragment, *url_.fragment_);
        break;
    }
    if (pointer >= length) break;
  }
  // 10. Return url.
  return std::move(url_);
}

}  // namespace platform::url::detail
