#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/assets.hpp"

namespace asset_table {

// The code of one inline <script> (without src) or <style> element, as the
// browser hashes it: its raw text with line breaks normalized to "\n".
struct InlineSource {
  platform::CspHashKind kind;
  std::string text;

  friend bool operator==(const InlineSource&, const InlineSource&) = default;
};

// The inline scripts and styles of an HTML document, in document order.
// Comments and the raw text of elements such as <textarea> or <noscript> are
// skipped, as the HTML tokenizer does.
std::vector<InlineSource> inline_sources(std::string_view html);

}  // namespace asset_table
