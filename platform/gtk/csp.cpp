/*
 * Builds a page's Content-Security-Policy. The policy string is split into directives on ';', the
 * hashes of each kind are appended as sources to script-src or style-src, and the directives are
 * joined again with "; ". Names are compared in lower case, while each directive's text keeps its
 * own spelling. A missing script-src or style-src is created from a copy of default-src's sources.
 */
#include "platform/gtk/csp.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::gtk {
namespace {

struct Directive {
  std::string name;  // lower case
  std::string text;  // as written
};

std::string_view trim(std::string_view s) {
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Empty pieces, as from "a;;b" or a trailing ';', are skipped. For "Script-Src 'self'" the name is
// "script-src" and the text stays "Script-Src 'self'".
std::vector<Directive> parse(std::string_view policy) {
  std::vector<Directive> directives;
  while (!policy.empty()) {
    auto end = policy.find(';');
    auto text = trim(policy.substr(0, end));
    policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
    if (text.empty()) continue;
    // For a one-word directive find_first_of gives npos; min clamps it to the size, so the whole
    // text becomes the name.
    auto name_end = std::min(text.find_first_of(" \t\n\r\f"), text.size());
    directives.push_back({ascii_lower(text.substr(0, name_end)), std::string(text)});
  }
  return directives;
}

Directive* find(std::vector<Directive>& directives, std::string_view name) {
  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const Directive& d) { return d.name == name; });
  return it == directives.end() ? nullptr : &*it;
}

void add_hashes(std::vector<Directive>& directives, std::string_view name, CspHashKind kind,
                std::span<const CspHash> hashes) {
  std::string sources;
  for (const auto& hash : hashes)
    if (hash.kind == kind) sources += " " + std::string(hash.text);
  // With no hash of this kind the policy is left as it was, and no directive is created.
  if (sources.empty()) return;
  // Only the first directive of that name gets the sources; a later duplicate stays as written.
  if (Directive* directive = find(directives, name)) {
    directive->text += sources;
    return;
  }
  const Directive* fallback = find(directives, "default-src");
  if (!fallback) return;
  // Drops the name and keeps what follows, with its leading space. "default-src 'self' data:"
  // gives " 'self' data:", so the new directive reads "script-src 'self' data:" followed by the
  // hashes.
  std::string inherited = fallback->text.substr(std::string_view("default-src").size());
  directives.push_back({std::string(name), std::string(name) + inherited + sources});
}

}  // namespace

std::string page_content_security_policy(std::string_view policy, std::span<const CspHash> hashes) {
  auto directives = parse(policy);
  add_hashes(directives, "script-src", CspHashKind::script, hashes);
  add_hashes(directives, "style-src", CspHashKind::style, hashes);
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.text;
  }
  return out;
}

}  // namespace platform::gtk
