/*
 * Scans HTML with a small tokenizer that mirrors the browser's reading closely enough to find the
 * raw text of inline scripts and styles. inline_sources walks from one "<" to the next. It skips
 * comments, doctypes and end tags. It reads start tags with read_start_tag, and for text elements
 * it jumps to the matching end tag with find_end_tag, so markup inside them is never taken as
 * tags. The text it keeps is newline-normalized and deduplicated.
 */
#include "inline_sources.hpp"

#include <algorithm>
#include <array>

namespace asset_table {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Lowers ASCII letters only; bytes outside A–Z, including UTF-8 bytes, stay as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Elements whose content the tokenizer reads as text up to their end tag, so
// that markup inside them is no markup.
constexpr std::array<std::string_view, 9> TEXT_ELEMENTS = {
    "script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript"};

bool is_text_element(std::string_view name) {
  return std::find(TEXT_ELEMENTS.begin(), TEXT_ELEMENTS.end(), name) != TEXT_ELEMENTS.end();
}

// The input stream's preprocessing: CR LF and lone CR become LF.
std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // A CR LF pair yields one LF, so "a\r\nb" and "a\rb" both become "a\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Where "</name" followed by a space, "/" or ">" starts, from `from` on;
// the end of `html` when there is none.
std::size_t find_end_tag(std::string_view html, std::string_view name, std::size_t from) {
  for (std::size_t i = html.find("</", from); i != std::string_view::npos;
       i = html.find("</", i + 1)) {
    const std::size_t after = i + 2 + name.size();
    // Once the name would run past the end, no later "</" can hold it either, so the search stops.
    if (after > html.size()) break;
    // name is already lower-case (it comes from read_start_tag), so "</SCRIPT" matches "script".
    if (lowered(html.substr(i + 2, name.size())) != name) continue;
    // The name must end here: "</scripts>" does not close a script, but "</script" at the very end
    // of the input does.
    if (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>')
      return i;
  }
  return html.size();
}

struct StartTag {
  std::string name;
  std::vector<std::string> attributes;  // lower-case names
  std::size_t end = 0;                  // just after its ">"
};

// Reads the start tag whose "<" is at `at`.
StartTag read_start_tag(std::string_view html, std::size_t at) {
  StartTag tag;
  std::size_t i = at + 1;
  const std::size_t name_start = i;
  while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = lowered(html.substr(name_start, i - name_start));
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    // Stopping at ">" leaves i on it, so end below lands just after the tag.
    if (i >= html.size() || html[i] == '>') break;
    const std::size_t attr_start = i++;
    while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' &&
           html[i] != '=')
      ++i;
    tag.attributes.push_back(lowered(html.substr(attr_start, i - attr_start)));
    while (i < html.size() && is_space(html[i])) ++i;
    // An attribute without "=" has no value; the next loop turn reads the next attribute name.
    if (i >= html.size() || html[i] != '=') continue;
    ++i;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
      // A quoted value runs to its matching quote, so a ">" inside it does not end the tag; an
      // unclosed quote takes the rest of the input.
      const std::size_t close = html.find(html[i], i + 1);
      i = close == std::string_view::npos ? html.size() : close + 1;
    } else {
      while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
    }
  }
  // When the input ran out before ">", end is clamped to the input's size.
  tag.end = std::min(i + 1, html.size());
  return tag;
}

// Just after the comment that starts at `at` ("<!--").
std::size_t skip_comment(std::string_view html, std::size_t at) {
  const std::size_t body = at + 4;
  // "<!-->" and "<!--->" are complete empty comments, as the tokenizer treats them.
  if (html.substr(body, 1) == ">") return body + 1;
  if (html.substr(body, 2) == "->") return body + 2;
  const std::size_t close = html.find("-->", body);
  return close == std::string_view::npos ? html.size() : close + 3;
}

}  // namespace

std::vector<InlineSource> inline_sources(std::string_view html) {
  std::vector<InlineSource> sources;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.substr(i, 4) == "<!--") {
      i = skip_comment(html, i);
      continue;
    }
    const char next = i + 1 < html.size() ? html[i + 1] : '\0';
    if (next == '!' || next == '?' || next == '/') {
      // Doctype, processing instruction or end tag: nothing inside counts.
      const std::size_t close = html.find('>', i);
      i = close == std::string_view::npos ? html.size() : close + 1;
      continue;
    }
    // A "<" not followed by a letter, as in "a < b", is plain text.
    if (!is_alpha(next)) {
      ++i;
      continue;
    }
    StartTag tag = read_start_tag(html, i);
    i = tag.end;
    // Everything after <plaintext> is text, with no end tag, so scanning stops.
    if (tag.name == "plaintext") break;
    if (!is_text_element(tag.name)) continue;

    const std::size_t content_end = find_end_tag(html, tag.name, i);
    const std::string_view content = html.substr(i, content_end - i);
    // Only the presence of src counts, not its value; a script with src contributes no inline
    // source.
    const bool external =
        std::find(tag.attributes.begin(), tag.attributes.end(), "src") != tag.attributes.end();
    if (tag.name == "style" || (tag.name == "script" && !external)) {
      InlineSource source{
          tag.name == "style" ? platform::CspHashKind::style : platform::CspHashKind::script,
          normalize_newlines(content)};
      // A repeat of the same kind and text is recorded once, at its first position.
      if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(std::move(source));
    }
    // Moves past the end tag's ">"; when the content ran to the end of the input, find fails and
    // the loop ends.
    const std::size_t close = html.find('>', content_end);
    i = close == std::string_view::npos ? html.size() : close + 1;
  }
  return sources;
}

}  // namespace asset_table
