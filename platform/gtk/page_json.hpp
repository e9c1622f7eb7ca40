#pragma once

#include <string_view>

#include "platform/base/json.hpp"
#include "platform/base/result.hpp"

namespace platform::gtk {

// Limits on JSON that comes from pages: nlohmann/json recurses on nesting
// when it prints or frees a value, so deep input would overflow the stack.
inline constexpr std::size_t MAX_PAGE_JSON_BYTES = 64 * 1024 * 1024;
inline constexpr std::size_t MAX_PAGE_JSON_DEPTH = 128;

// Parses JSON text from a page within those limits.
Result<Json> parse_page_json(std::string_view text);

}  // namespace platform::gtk
