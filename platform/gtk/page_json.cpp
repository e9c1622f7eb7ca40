/*
 * Screens JSON text from pages before parsing. The size is checked first, then a cheap scan
 * measures bracket depth, so only text within both limits reaches the parser. A parse failure is
 * reported as an error without throwing.
 */
#include "platform/gtk/page_json.hpp"

namespace platform::gtk {
namespace {

// The deepest nesting of arrays and objects, counted outside strings.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

Result<Json> parse_page_json(std::string_view text) {
  if (text.size() > MAX_PAGE_JSON_BYTES) return Error{"the JSON from the page is too large"};
  if (nesting_depth(text) > MAX_PAGE_JSON_DEPTH)
    return Error{"the JSON from the page is nested too deeply"};
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return Error{"the page sent malformed JSON"};
  return value;
}

}  // namespace platform::gtk
