#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

bool is_valid_utf8(std::string_view bytes);

// Without white space at both ends.
std::string_view trim_whitespace(std::string_view text);

// The whole file as UTF-8 text; none when it is missing, unreadable or not
// UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace shell
