#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

bool is_valid_utf8(std::string_view bytes);

// Without white space at both ends: every character that Unicode counts as
// white space (U+00A0 and U+3000 as well as the ASCII ones).
std::string_view trim_whitespace(std::string_view text);

// The state files hold one short line: anything longer is not one of ours.
inline constexpr std::size_t MAX_TEXT_FILE_BYTES = 64 * 1024;

// The whole file as UTF-8 text; none when it is missing, unreadable, not a
// regular file, larger than MAX_TEXT_FILE_BYTES or not UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace shell
